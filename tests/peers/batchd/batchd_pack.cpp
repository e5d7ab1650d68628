// The pack request read as its count and one length-framed submission per
// record, each through the peer's own submission reader; the reply built
// word by word.
#include "peers/batchd/batchd_pack.h"

#include "peers/peer_words.h"

namespace peers {

// Leaves acceptAll set, so answer makes up the results itself, one per record read, numbered from
// firstJob.
PackFixture PackFixture::accept(int32_t firstJob)
{
    PackFixture f;
    f.firstJob = firstJob;
    return f;
}

PackFixture PackFixture::of(std::vector<PackResult> results)
{
    PackFixture f;
    // With acceptAll left on, answer would throw these results away and number the jobs itself.
    f.acceptAll = false;
    f.results = std::move(results);
    return f;
}

PackFixture PackFixture::refuse(int code)
{
    PackFixture f;
    f.code = code;
    // Without a body, answer sends the header's code alone and packs no results.
    f.body = false;
    return f;
}

// An element: a length word counting itself, then what it frames.
static void putElement(std::string &out, const std::string &content)
{
    putWord(out, (uint32_t)(content.size() + 4));
    out += content;
}

std::string packReplyBody(const std::vector<PackResult> &results)
{
    std::string out;
    putWord(out, (uint32_t)results.size());
    for (const PackResult &r : results)
        putElement(out, submitReplyBody(r.jobNumber, r.arrayIndex, r.queue, r.badIndex, r.badName));
    // The errors follow as a second run after all the results, not paired with them: two results
    // give the count, two result elements, then two elements of 8 bytes, each a length word and an
    // error.
    for (const PackResult &r : results) {
        std::string w;
        putWord(w, (uint32_t)r.err);
        putElement(out, w);
    }
    return out;
}

bool parsePackReq(const std::string &body, size_t from, const WireHeader &header, std::vector<PeerSubmitReq> *reqs)
{
    size_t at = from;
    int32_t num = 0;
    // Each record takes at least its length word, so a count above the body's size cannot be true
    // and is refused before the loop.
    if (!takeWord(body, &at, &num) || num < 0 || (size_t)num > body.size())
        return false;
    for (int32_t k = 0; k < num; k++) {
        size_t start = at;
        int32_t len = 0;
        // The length counts its own word; below 4, the subtraction further down would wrap round
        // to a huge size.
        if (!takeWord(body, &at, &len) || len < 4 || start + (size_t)len > body.size())
            return false;
        PeerSubmitReq r;
        if (!parseSubmitReq(body.substr(start + 4, (size_t)len - 4), header, &r))
            return false;
        // Records read before a bad one stay in reqs even though the call then returns false.
        reqs->push_back(r);
        at = start + (size_t)len;
    }
    return at == body.size();
}

PackMaster::PackMaster(BatchdPeer &peer)
{
    // The responder holds this, so the PackMaster has to live as long as the peer may still call
    // it.
    peer.setResponder([this](const PeerRequest &request) { return answer(request); });
}

void PackMaster::push(const PackFixture &f)
{
    std::lock_guard<std::mutex> g(lock_);
    fixtures_.push_back(f);
}

std::vector<PackMaster::Seen> PackMaster::seen()
{
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
}

PeerAnswer PackMaster::answer(const PeerRequest &request)
{
    if (request.header.opcode != BATCHD_SUBMIT_PACK)
        return codeAnswer(0);
    Seen s;
    s.header = request.header;
    s.parsed = parseAuth(request.body, &s.auth) && parsePackReq(request.body, s.auth.size, request.header, &s.reqs);
    s.digestsOk = s.parsed;
    for (const PeerSubmitReq &r : s.reqs)
        s.digestsOk = s.digestsOk && r.digested && r.digestTime == std::to_string(r.subTime) &&
                      submitDigest(r, s.auth, defaultSubmitSeed()) == r.digest;
    std::lock_guard<std::mutex> g(lock_);
    // Kept before the verdict, so a pack that failed to parse shows up in seen() too; it uses up
    // no fixture.
    if (keep_)
        seen_.push_back(s);
    if (!s.parsed)
        return codeAnswer(BATCHD_SUBMIT_BAD_XDR);
    PackFixture f;
    if (!fixtures_.empty()) {
        f = fixtures_.front();
        fixtures_.pop_front();
    }
    if (!f.body)
        return codeAnswer(f.code);
    std::vector<PackResult> results = f.results;
    if (f.acceptAll) {
        results.clear();
        for (size_t k = 0; k < s.reqs.size(); k++) {
            PackResult r;
            // With firstJob 100 the third record becomes job 102.
            r.jobNumber = f.firstJob + (int32_t)k;
            r.queue = "normal";
            results.push_back(r);
        }
    }
    return codeAnswer(f.code, packReplyBody(results));
}

}  // namespace peers
