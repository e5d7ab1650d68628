// The submission request read member by member in the order a version 34
// client writes it, without the library's codecs; the digest recomputed
// with OpenSSL; scripted answers.
#include "peers/batchd/batchd_submit.h"

#include <openssl/evp.h>
#include <stdio.h>
#include <time.h>

#include "peers/peer_words.h"

namespace peers {

namespace {

constexpr int SET_MAX = 40;
// Bit of the header's reserved0 by which a version 34 request says that the list of excluded user
// groups ends its body.
constexpr uint16_t EXT_BLOCK_FLAG = 0x8;

// Reads a body front to back. The first failed read clears ok for good, and later reads then give
// 0 or an empty string without touching the input, so a caller can make a long run of reads and
// check ok once at the end. It keeps a reference, so the string must outlive it.
struct Cursor {
    const std::string &in;
    size_t at = 0;
    bool ok = true;
    explicit Cursor(const std::string &bytes) : in(bytes) {}
    int32_t i()
    {
        int32_t w = 0;
        ok = ok && takeWord(in, &at, &w);
        return w;
    }
    std::string s()
    {
        std::string out;
        ok = ok && takeBytes(in, &at, &out);
        return out;
    }
    // An element: its length word (counting itself) and what it frames.
    std::string element()
    {
        size_t start = at;
        int32_t len = i();
        if (!ok || len < 4 || start + (size_t)len > in.size()) {
            ok = false;
            return "";
        }
        // Moves past the whole element whatever its reader makes of the content: a length of 12
        // frames 8 bytes and puts the next read 12 bytes after the start.
        at = start + (size_t)len;
        return in.substr(start + 4, (size_t)len - 4);
    }
    std::vector<std::string> strings()
    {
        int32_t n = i();
        std::vector<std::string> out;
        // Each string takes some bytes of the input, so a count beyond its size is refused before
        // anything is collected.
        if (n < 0 || (size_t)n > in.size())
            ok = false;
        for (int32_t k = 0; ok && k < n; k++)
            out.push_back(s());
        return out;
    }
    std::string opaque()
    {
        int32_t n = i();
        if (!ok || n < 0 || at + (size_t)n > in.size()) {
            ok = false;
            return "";
        }
        std::string out = in.substr(at, (size_t)n);
        // The data is padded to a multiple of four, so 5 bytes move the position by 8. The padding
        // may run past the end although the data did not, hence the second check.
        at += ((size_t)n + 3) & ~(size_t)3;
        ok = at <= in.size();
        return out;
    }
};

// The texts of the digest, in its order.
const char *const digestFields[] = {
    "jobName",  "queue",      "resReq",       "hostSpec",   "dependCond",    "timeEvent",     "subHomeDir",
    "inFile",   "outFile",    "errFile",      "command",    "inFileSpool",   "commandSpool",  "chkpntDir",
    "jobFile",  "fromHost",   "cwd",          "preExecCmd", "mailUser",      "projectName",   "loginShell",
    "schedHostType", "userGroup", "exceptList", "rsvId",    "warningAction", "jobGroup",      "sla",
    "licenseProject",
};

// Set entries that stand for a member sent as "".
const std::pair<int, const char *> longForms[] = {
    {1, "inFile"},       {2, "outFile"},      {3, "errFile"},   {4, "cwd"},        {10, "command"},
    {11, "jobName"},     {12, "inFileSpool"}, {13, "commandSpool"}, {22, "chkpntDir"}, {23, "userGroup"},
};

// extsched as "len|text|32|digest|len|time"; false when it is not.
bool splitDigest(const std::string &ext, PeerSubmitReq *r)
{
    // For example "3|abc|32|" with 32 digest characters and "|10|1700000000" after it: the text is
    // abc and the time 1700000000. The text is taken by its length, not by looking for the next
    // bar, so it may hold bars itself.
    size_t bar = ext.find('|');
    if (bar == std::string::npos)
        return false;
    size_t ownLen = 0;
    for (size_t k = 0; k < bar; k++) {
        if (ext[k] < '0' || ext[k] > '9')
            return false;
        ownLen = ownLen * 10 + (size_t)(ext[k] - '0');
    }
    size_t at = bar + 1;
    if (at + ownLen > ext.size())
        return false;
    std::string own = ext.substr(at, ownLen);
    at += ownLen;
    if (ext.compare(at, 4, "|32|") != 0 || at + 4 + 32 > ext.size())
        return false;
    std::string digest = ext.substr(at + 4, 32);
    // Past the four characters of "|32|" and the 32 of the digest.
    at += 36;
    if (at >= ext.size() || ext[at] != '|')
        return false;
    size_t bar2 = ext.find('|', at + 1);
    if (bar2 == std::string::npos)
        return false;
    std::string timeLen = ext.substr(at + 1, bar2 - at - 1);
    std::string time = ext.substr(bar2 + 1);
    // The time runs to the end of the string, so its stated length also catches bytes left over
    // after it.
    if (timeLen != std::to_string(time.size()))
        return false;
    // Written only after every check has passed; a refused string leaves r as it was.
    r->digested = true;
    r->ownExtsched = own;
    r->digest = digest;
    r->digestTime = time;
    return true;
}

// The 16 bytes of an MD5 become 32 lowercase hex digits, the length splitDigest demands and a form
// that compares equal as text.
std::string md5Hex(const std::string &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_md5(), NULL);
    std::string hex;
    char two[3];
    for (unsigned int k = 0; k < len; k++) {
        snprintf(two, sizeof two, "%02x", out[k]);
        hex += two;
    }
    return hex;
}

}  // namespace

const std::string &PeerSubmitReq::t(const std::string &name) const
{
    // A name that was not read gives this shared empty string, so the lookup adds nothing to the
    // map and the returned reference stays valid.
    static const std::string none;
    auto it = text.find(name);
    return it != text.end() ? it->second : none;
}

// The order of the reads is the wire format: one read too many, too few or out of place shifts
// everything after it. On false, r may be partly filled.
bool parseSubmitReq(const std::string &body, const WireHeader &header, PeerSubmitReq *r)
{
    Cursor c(body);
    auto text = [&](const char *name) { r->text[name] = c.s(); };
    r->options = c.i();
    text("queue");
    text("resReq");
    r->numProcessors = c.i();
    text("fromHost");
    text("dependCond");
    text("jobName");
    text("command");
    text("jobFile");
    text("inFile");
    text("outFile");
    text("errFile");
    text("preExecCmd");
    text("hostSpec");
    r->askedHosts = c.strings();
    int32_t nLimits = c.i();
    // A read that failed earlier gives 0 here, so a body cut short before this point also ends at
    // this check.
    if (nLimits != 12)
        return false;
    for (int32_t &l : r->rLimits)
        l = c.i();
    r->subTime = c.i();
    r->beginTime = c.i();
    r->termTime = c.i();
    r->umask = c.i();
    r->sigValue = c.i();
    r->restartPid = c.i();
    r->chkpntPeriod = c.i();
    text("subHomeDir");
    text("chkpntDir");
    text("cwd");
    int32_t nxf = c.i();
    if (nxf < 0 || (size_t)nxf > body.size())
        return false;
    for (int32_t k = 0; c.ok && k < nxf; k++) {
        std::string e = c.element();
        Cursor x(e);
        r->xfSub.push_back(x.s());
        r->xfExec.push_back(x.s());
        x.i();
        if (x.i() != 0 || !x.ok)   // a client's own set of the file is empty
            return false;
    }
    int32_t tokens = c.i();
    // These elements are stepped over by their lengths, their contents unread.
    for (int32_t k = 0; c.ok && k < tokens; k++)
        c.element();
    text("mailUser");
    text("projectName");
    r->dulmPort = c.i();
    r->maxNumProcessors = c.i();
    text("loginShell");
    text("schedHostType");
    text("timeEvent");
    text("userGroup");
    text("exceptList");
    r->options2 = c.i();
    text("inFileSpool");
    text("commandSpool");
    r->userPriority = c.i();
    text("rsvId");
    text("jobGroup");
    text("sla");
    text("extsched");
    text("warningAction");
    r->warningTimePeriod = c.i();
    text("licenseProject");
    r->jobFileData = c.opaque();
    r->options3 = c.i();
    text("app");
    int32_t nSet = c.i();
    if (nSet < 0 || nSet > SET_MAX)
        return false;
    for (int32_t k = 0; c.ok && k < nSet; k++) {
        int32_t id = c.i();
        r->set.push_back({id, c.s()});
    }
    text("absPriority");
    text("postExecCmd");
    c.i();   // runtime estimation
    text("requeueEValues");
    int32_t nRequeue = c.i();
    for (int32_t k = 0; c.ok && k < nRequeue; k++)
        c.element();
    c.i();   // initial checkpoint period
    c.i();   // migration threshold
    text("notifyCmd");
    r->options4 = c.i();
    r->askedClusters = c.strings();
    text("flow_id");
    r->userTgt = c.opaque();
    text("subcwd");
    text("outdir");
    text("gdTmpls");
    text("gdVmActions");
    c.i();   // network options
    c.i();   // instances
    // The string is on the wire only after a positive count; read regardless, it would swallow
    // allocHostfilePath.
    if (c.i() > 0)
        text("networkProtocols");
    text("allocHostfilePath");
    {
        // All names come first, then all their counts: hA, hB, 2, 1 becomes "hA:2 hB:1 ".
        std::string e = c.element();
        Cursor h(e);
        int32_t n = h.i();
        std::vector<std::string> names;
        for (int32_t k = 0; h.ok && k < n; k++)
            names.push_back(h.s());
        // If a name could not be read, h.ok is already false and this loop does not start, so
        // names is not indexed past its end.
        for (int32_t k = 0; h.ok && k < n; k++)
            r->allocHosts += names[(size_t)k] + ":" + std::to_string(h.i()) + " ";
        if (!h.ok)
            return false;
    }
    int32_t nStin = c.i();
    for (int32_t k = 0; c.ok && k < nStin; k++)
        c.element();
    text("dataGrp");
    if (header.version > 34 || (header.version == 34 && (header.reserved0 & EXT_BLOCK_FLAG)))
        r->excludeUsrGroups = c.strings();
    // The one check for all the reads above that were not tested on their own; bytes left over
    // fail the request as well.
    if (!c.ok || c.at != body.size())
        return false;

    // Long forms replace the member's text here, so that submitDigest works on the full text. An
    // entry 11, for instance, becomes jobName, and of two entries with the same id the later wins.
    for (const auto &e : r->set)
        for (const auto &f : longForms)
            if (e.first == f.first)
                r->text[f.second] = e.second;
    // The result is dropped on purpose of parsing: a request whose extsched carries no digest
    // still parses, with digested left unset.
    splitDigest(r->t("extsched"), r);
    return true;
}

std::string defaultSubmitSeed()
{
    return "zor-submit-seed!";
}

// Joins the texts with no separators, so both the order and the decimal form of the numbers count.
// A field that was not sent adds nothing, and the seed comes last.
std::string submitDigest(const PeerSubmitReq &r, const PeerAuth &auth, const std::string &seed)
{
    std::string data;
    for (const char *f : digestFields)
        data += r.t(f);
    for (const std::string &h : r.askedHosts)
        data += h;
    data += std::to_string(auth.uid) + std::to_string(auth.gid) + auth.userName;
    // These two kinds add the credential's length and bytes; the others add the number in value.
    if (auth.kind == 2 || auth.kind == 3)
        data += std::to_string(auth.credential.size()) + auth.credential;
    else
        data += std::to_string(auth.value);
    data += std::to_string(r.subTime);
    data += seed;
    return md5Hex(data);
}

// The wire order differs from the parameters: badIndex comes second and arrayIndex after both
// texts. packReplyBody frames this same body once per record.
std::string submitReplyBody(int32_t jobNumber, int32_t arrayIndex, const std::string &queue, int32_t badIndex,
                            const std::string &badName)
{
    std::string out;
    putWord(out, (uint32_t)jobNumber);
    putWord(out, (uint32_t)badIndex);
    std::string q = textBody(queue), b = textBody(badName);
    out += q + b;
    putWord(out, (uint32_t)arrayIndex);
    putWord(out, 0);   // the id/string set, empty
    return out;
}

SubmitFixture SubmitFixture::accept(int32_t jobNumber, const std::string &queue, int32_t arrayIndex)
{
    SubmitFixture f;
    f.jobNumber = jobNumber;
    f.queue = queue;
    f.arrayIndex = arrayIndex;
    return f;
}

SubmitFixture SubmitFixture::refuse(int code, const std::string &badName, int32_t badIndex)
{
    SubmitFixture f;
    f.code = code;
    f.badName = badName;
    f.badIndex = badIndex;
    return f;
}

SubmitFixture SubmitFixture::empty(int code)
{
    SubmitFixture f;
    // Makes answer send the code with no reply body, where refuse also sends the bad name and
    // index.
    f.kind = EMPTY;
    f.code = code;
    return f;
}

SubmitFixture SubmitFixture::drop()
{
    SubmitFixture f;
    f.kind = DROP;
    return f;
}

SubmitMaster::SubmitMaster(BatchdPeer &peer)
{
    peer.setResponder([this](const PeerRequest &request) { return answer(request); });
}

void SubmitMaster::push(const SubmitFixture &f)
{
    std::lock_guard<std::mutex> g(lock_);
    fixtures_.push_back(f);
}

void SubmitMaster::pushRepeated(const SubmitFixture &f, int times)
{
    // push takes lock_ for each copy, so it must not be held here; another thread's fixture may
    // land between two copies.
    for (int k = 0; k < times; k++)
        push(f);
}

std::vector<SubmitMaster::Seen> SubmitMaster::seen()
{
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
}

PeerAnswer SubmitMaster::answer(const PeerRequest &request)
{
    if (request.header.opcode != BATCHD_SUBMIT)
        return codeAnswer(0);
    Seen s;
    s.header = request.header;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds on the monotonic clock, so the gaps between requests hold even if the wall clock is
    // set.
    s.at = (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
    s.parsed = parseAuth(request.body, &s.auth) &&
               parseSubmitReq(request.body.substr(s.auth.size), request.header, &s.req);
    s.digestOk = s.parsed && s.req.digested && s.req.digestTime == std::to_string(s.req.subTime) &&
                 submitDigest(s.req, s.auth, defaultSubmitSeed()) == s.req.digest;
    std::lock_guard<std::mutex> g(lock_);
    // Recorded before any verdict, so refused and dropped requests are seen as well.
    seen_.push_back(s);
    if (!s.parsed)
        return codeAnswer(BATCHD_SUBMIT_BAD_XDR);
    // Only a digest that is present and wrong is refused; a request without one goes on to the
    // script. Like a parse failure, this refusal leaves the next fixture in place.
    if (s.req.digested && !s.digestOk)
        return codeAnswer(BATCHD_SUBMIT_BAD_DIGEST);
    // Used once the script has run out, so a test that pushes nothing gets job 1 in queue normal
    // for each good request.
    SubmitFixture f = SubmitFixture::accept(1, "normal");
    if (!fixtures_.empty()) {
        f = fixtures_.front();
        fixtures_.pop_front();
    }
    PeerAnswer a;
    if (f.kind == SubmitFixture::DROP) {
        a.closeWithoutReply = true;
        return a;
    }
    if (f.kind == SubmitFixture::EMPTY)
        return codeAnswer(f.code);
    return codeAnswer(f.code, submitReplyBody(f.jobNumber, f.arrayIndex, f.queue, f.badIndex, f.badName));
}

}  // namespace peers
