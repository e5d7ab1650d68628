// The option setter and the option-line splitter on any input. Lines of
// the input are the words of a command line (the first byte picks
// modification mode and a closed mask word); the whole input, as one
// option text, also goes through the splitter and then the setter, as an
// option file would. Options that end the process are not in the list.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zuk.h"

// Longer names first, so that no entry is read as a shorter one.
static const char optionList[] =
    "core_isolation:gd_livemigvm:gd_mtype:notifyn|gd_tmpl:notify:cn_mem:ln_mem:nnodes:outdir:"
    "jobaff:stage:eptl:freq:We+:Wep:Wen|gpu:ptl:smt:kib:app:sla:tin|mig:cwd:env:We:Wn|cn|Mn|Fn|"
    "Cn|Dn|Sn|vn|Tn|pn|nn|qn|oo:on|eo:en|Rn|kn|Jn|Hn|rn|Gn|Ne|Nn|bn|tn|Pn|Ip|Is|XF|Xn|Bn|wa:wt:"
    "Zs:is:ti|sp:Lp:W:c:M:F:C:D:S:v:T:p:n:q:o:e:R:k:J:H|r|G:N|b:t:O:P:I|K|X:u:x|B|L:E:Q:g:Z:i:"
    "w:s:U:";

static void release(struct submit *rec)
{
    free(rec->resReq);
    free(rec->warningAction);
    // The -X buffer is the checker's until the next record replaces it
    // without looking back, so the record may give it back here.
    free(rec->exceptList);
    freeSubmitExt(&rec->submitExt);
}

static void runSetter(std::vector<std::string> &words, bool modify, int closed)
{
    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        rec.rLimits[i] = rec.rLimits64[i] = -1;
    if (modify)
        rec.options = SUB_MODIFY;
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int masks[6] = {-1, -1, -1, -1, -1, -1};
    masks[closed % 6] = 0;
    char list[sizeof(optionList)];
    memcpy(list, optionList, sizeof(list));
    char *buf = (char *)malloc(ZUK_OPT_MSG_LEN);
    buf[0] = '\0';
    char *msg = buf;
    optind = 1;
    setOption_((int)words.size(), argv.data(), list, &rec, masks[0], masks[1], masks[2], masks[3], masks[4],
               masks[5], &msg);
    free(buf);
    release(&rec);
}

// The usage alternatives of several -R options are crossed: the merged
// requirement holds the product of their counts, each entry as long as
// the texts it joins, as the setter is meant to build it. With this many
// "||" at most the product stays at 4,096 entries; an input of more could
// ask for gigabytes by the product alone, and is left out so that a run
// looks for faults, not for the product.
static const size_t MAX_ALTERNATIVE_MARKS = 12;

static size_t alternativeMarks(const std::string &text)
{
    size_t n = 0;
    for (size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at + 2))
        n++;
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    uint8_t flags = data[0];
    std::string text((const char *)data + 1, size - 1);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    if (alternativeMarks(text) > MAX_ALTERNATIVE_MARKS)
        return 0;

    std::vector<std::string> words{"mirt"};
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    runSetter(words, flags & 1, flags >> 1);

    int argc = 0;
    char **argv = nullptr;
    std::string line = "#MIRT " + text;
    for (char &ch : line)
        if (ch == '\n')
            ch = ' ';
    if (parseLine_(line.c_str(), &argc, &argv, nullptr) == 0) {
        std::vector<std::string> fileWords(argv, argv + argc);
        runSetter(fileWords, flags & 2, flags >> 2);
    }
    return 0;
}
