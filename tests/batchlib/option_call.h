// A submit record and a writable argument vector for the option setter,
// with the command line's option list and all masks open.
#ifndef OPTION_CALL_H
#define OPTION_CALL_H

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zuk.h"

namespace optcall {

// Longer names come first: the scanner takes the first entry that matches,
// and a name that only begins with an entry would be read as that entry.
inline const char *optionList()
{
    return "extsched:ext:cwd:outdir:rnc:hostfile:notifyn|notify:jobaff:eptl:freq:help|pack:gpun|We+:Wep:Wen|gpu:ptl:smt:kib:We:Wn|"
           "cn|Mn|Fn|Cn|Dn|Sn|vn|Tn|pn|nn|qn|oo:on|eo:en|Rn|kn|Jn|Hn|rn|Gn|Ne|Nn|bn|tn|Pn|Ip|XF|Xn|Bn|"
           "wa:wt:ti|Zs:is:W:c:M:F:C:D:S:v:T:p:n:q:o:e:R:k:J:H|r|G:N|b:t:O:P:I|K|X:V|u:x|B|L:E:w:Z:i:"
           "a:";
}

struct Call {
    struct submit rec;
    std::vector<std::string> words;
    std::vector<char *> argv;
    std::string list;
    char buf[ZUK_OPT_MSG_LEN];
    char *msg;

    Call()
    {
        memset(&rec, 0, sizeof(rec));
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            rec.rLimits[i] = -1;
            rec.rLimits64[i] = -1;
        }
        buf[0] = '\0';
        msg = buf;
    }
    ~Call()
    {
        free(rec.resReq);
        free(rec.warningAction);
        freeSubmitExt(&rec.submitExt);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    int run(std::vector<std::string> args, bool withMsg = true, int mask = -1)
    {
        words = std::move(args);
        words.insert(words.begin(), "mirt");
        argv.clear();
        for (auto &w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        list = optionList();
        optind = 1;
        return setOption_((int)words.size(), argv.data(), &list[0], &rec, mask, -1, -1, -1, -1, -1,
                          withMsg ? &msg : nullptr);
    }

    std::string key(int id) const
    {
        const char *v = get_pairFromSubmit_ext(rec.submitExt, id);
        return v != nullptr ? v : "<unset>";
    }
};

} // namespace optcall

#endif
