// GPU requirement texts: "keyword=value" segments joined by ":", parsed
// into a gpuReqEnt with every check, and rendered back for display.
#include "zuk.h"

#include "lib.words.h"
#include "lib.misc.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <string>

static const size_t SEGMENT_SIZE = 768;
static const size_t RENDER_SIZE = 512;
static const double MIN_SIZE = 1e-11;

// Everything starts as "not given": -1 for the counts and flags, 4 for mode, and empty texts from
// the memset, which must come first because it would wipe the other marks. A struct in this state
// renders as NULL in getGpuReqAsString.
struct gpuReqEnt *initGpuReq(struct gpuReqEnt *req)
{
    if (req == NULL)
        return NULL;
    memset(req, 0, sizeof(*req));
    req->num = -1;
    req->mode = 4;
    req->mps = -1;
    req->j_exclusive = -1;
    req->aff = -1;
    req->block = -1;
    req->gpack = -1;
    return req;
}

// Mode 4, the mark for no mode given, lands in the default, and NULL tells the renderer to leave
// the segment out.
const char *getGpuModeString(int mode)
{
    switch (mode) {
    case 0:
        return "shared";
    case 3:
        return "exclusive_process";
    default:
        return NULL;
    }
}

static bool same(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// yes 1, no 0, anything else -1.
static int gpuYesNo(const std::string &v)
{
    return same(v, "yes") ? 1 : same(v, "no") ? 0 : -1;
}

static int positiveInt(const std::string &v)
{
    int n = my_atoi(v.c_str(), INT_MAX, 0);
    return n == INT_MAX ? -1 : n;
}

// Packs the value into bits: 0x1 for yes or default, 0x2 per_socket, 0x4 per_gpu, plus 0x8 shared
// and 0x10 nocvd. "per_socket,shared" gives 0x2 | 0x8 = 0xa. The bits are ORed in, so *mps must
// come in as 0 and not as the -1 that means not given; getGpuReqFromString sees to that.
static int parseMps(const std::string &value, int *mps)
{
    std::string main = value;
    int opts = 0;
    size_t comma = value.find(',');
    if (comma != std::string::npos) {
        if (comma == 0)
            return 758;
        main = value.substr(0, comma);
        std::string list = stripWhite_(value.substr(comma + 1));
        if (list.empty())
            return 758;
        size_t start = 0;
        // Items are compared without trimming, and a trailing comma leaves an empty last item, so
        // "yes,shared," is refused with 758.
        for (;;) {
            size_t end = list.find(',', start);
            std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (same(item, "shared"))
                opts |= 0x8;
            else if (same(item, "nocvd"))
                opts |= 0x10;
            else
                return 758;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    main = stripWhite_(main);
    if (same(main, "yes") || same(main, "default"))
        *mps |= 0x1 | opts;
    else if (same(main, "no")) {
        // "no,shared" is refused, while "no,nocvd" passes and loses its option, because *mps
        // becomes 0.
        if (opts & 0x8)
            return 758;
        *mps = 0;
    } else if (same(main, "per_socket"))
        *mps |= 0x2 | opts;
    else if (same(main, "per_gpu"))
        *mps |= 0x4 | opts;
    else
        return 758;
    return 0;
}

// Refuses a text that does not fit instead of cutting it; the limit counts the terminator.
static bool storeGpuText(char *field, const std::string &v)
{
    if (v.size() >= GPU_REQ_TEXT_SIZE)
        return false;
    snprintf(field, GPU_REQ_TEXT_SIZE, "%s", v.c_str());
    return true;
}

// A size with a unit suffix, or a plain number, in the display unit.
static bool gpuSizeText(const std::string &v, bool zeroOk, std::string *out)
{
    if (isanumber_(v.c_str())) {
        if (atof(v.c_str()) < MIN_SIZE)
            return false;
        *out = v;
        return true;
    }
    double size = convCustomizedUnit4Resreq(v.c_str(), -1);
    if (zeroOk ? size < 0.0 : size < MIN_SIZE)
        return false;
    // A finite double prints as at most 309 digits, a point and 6 decimals, so 400 bytes are
    // enough.
    char buf[400];
    snprintf(buf, sizeof(buf), "%lf", size);
    *out = buf;
    return true;
}

// Cuts at the first "=", so a value may hold further ones. Returns 0 or the error number of the
// failed check, with req perhaps already changed. The bits in given record the keywords that
// getGpuReqFromString checks or defaults at the end; block, gpack and aff set none because their
// -1 already says not given.
static int parseSegment(const std::string &seg, struct gpuReqEnt *req, unsigned *given)
{
    size_t eq = seg.find('=');
    if (eq == std::string::npos)
        return 755;
    std::string key = stripWhite_(seg.substr(0, eq)), value = stripWhite_(seg.substr(eq + 1));
    if (key.empty() || value.empty())
        return 755;
    enum { G_NUM = 1, G_MODE = 2, G_MPS = 4, G_JEX = 8, G_MODEL = 16, G_MEM = 32, G_TILE = 64, G_NVL = 128 };
    if (same(key, "num")) {
        // "2/task" splits at the slash into count "2" and scope 0x20000; without a slash the scope
        // is 0. Unlike the keyword, the scope word must be in lower case.
        std::string count = value;
        req->numScope = 0;
        size_t slash = value.find('/');
        if (slash != std::string::npos) {
            std::string scope = value.substr(slash + 1);
            if (scope == "task")
                req->numScope = 0x20000;
            else if (scope == "host")
                req->numScope = 0x30000;
            else
                return 755;
            count = value.substr(0, slash);
        }
        int n = positiveInt(count);
        if (n < 0)
            return 756;
        req->num = n;
        *given |= G_NUM;
    } else if (same(key, "mode")) {
        if (same(value, "shared"))
            req->mode = 0;
        else if (same(value, "exclusive_process"))
            req->mode = 3;
        else
            return 757;
        *given |= G_MODE;
    } else if (same(key, "mps")) {
        int rc = parseMps(value, &req->mps);
        if (rc)
            return rc;
        *given |= G_MPS;
    } else if (same(key, "j_exclusive")) {
        if ((req->j_exclusive = gpuYesNo(value)) < 0)
            return 763;
        *given |= G_JEX;
    } else if (same(key, "gmodel")) {
        if (value.size() >= GPU_REQ_TEXT_SIZE)
            return 798;
        // The text up to the first dash is the model and the rest must be a size. A plain number
        // stays as typed, while a size with a unit is replaced by its converted number, which can
        // be longer, so storeGpuText checks the length again.
        size_t dash = value.find('-');
        std::string stored = value;
        if (dash == 0)
            return 798;
        if (dash != std::string::npos) {
            std::string size;
            if (!gpuSizeText(value.substr(dash + 1), false, &size))
                return 798;
            if (!isanumber_(value.substr(dash + 1).c_str()))
                stored = value.substr(0, dash + 1) + size;
        }
        if (!storeGpuText(req->gmodel, stored))
            return 798;
        *given |= G_MODEL;
    } else if (same(key, "gmem")) {
        std::string size;
        if (value.size() >= GPU_REQ_TEXT_SIZE || !gpuSizeText(value, true, &size) || !storeGpuText(req->gmem, size))
            return 799;
        *given |= G_MEM;
    } else if (same(key, "gtile")) {
        if (value.size() >= GPU_REQ_TEXT_SIZE || (value != "'!'" && positiveInt(value) < 0))
            return 800;
        storeGpuText(req->gtile, value);
        *given |= G_TILE;
    } else if (same(key, "nvlink")) {
        if (!same(value, "yes"))
            return 801;
        storeGpuText(req->nvlink, "yes");
        *given |= G_NVL;
    } else if (same(key, "block")) {
        if ((req->block = gpuYesNo(value)) < 0)
            return 862;
    } else if (same(key, "gpack")) {
        if ((req->gpack = gpuYesNo(value)) < 0)
            return 863;
    } else if (same(key, "aff")) {
        if ((req->aff = gpuYesNo(value)) < 0)
            return 814;
    } else {
        return 755;
    }
    return 0;
}

// Parses segment by segment, then checks the combinations that no single segment can see, then
// puts in the not-given marks. On an error req is left half filled. The four text fields are not
// cleared here, so req should come from initGpuReq.
int getGpuReqFromString(const char *text, struct gpuReqEnt *req)
{
    if (text == NULL || req == NULL)
        return 35;
    std::string body = text;
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"')
        body = body.substr(1, body.size() - 2);
    req->num = 0;
    req->mode = -1;
    req->mps = 0;
    req->aff = -1;
    req->block = -1;
    req->gpack = -1;
    req->numScope = 0;
    unsigned given = 0;
    size_t start = 0;
    // start may equal the length: an empty text, or one ending in ":", gives one empty last
    // segment, which is skipped like the middle one in "a::b".
    while (start <= body.size()) {
        const char *colon = vyd_strchr(body.c_str() + start, ':');
        size_t end = colon ? (size_t)(colon - body.c_str()) : body.size();
        std::string seg = body.substr(start, end - start);
        // At most 767 characters of a segment are read; the rest is dropped without an error.
        if (seg.size() > SEGMENT_SIZE - 1)
            seg.resize(SEGMENT_SIZE - 1);
        if (!seg.empty()) {
            int rc = parseSegment(seg, req, &given);
            if (rc)
                return rc;
        }
        if (colon == NULL)
            break;
        start = end + 1;
    }
    // Bits 16 to 128 are gmodel, gmem, gtile and nvlink: none of them is accepted without num.
    if (!(given & 1) && (given & (16 | 32 | 64 | 128)))
        return 755;
    // num must be a multiple of gtile: 4 with 2 passes, 4 with 3 leaves 1 and is refused.
    if ((given & 1) && (given & 64) && strcmp(req->gtile, "'!'") != 0) {
        int tile = atoi(req->gtile);
        if (tile <= 0 || req->num % tile != 0)
            return 800;
    }
    if (!(given & 1))
        req->num = -1;
    if (!(given & 2))
        req->mode = 4;
    if (!(given & 4))
        req->mps = -1;
    if (!(given & 8))
        req->j_exclusive = -1;
    return 0;
}

// Builds the text in a fixed order, not in the order the request was typed. The caller frees it.
// NULL means a NULL req, nothing to show or no memory, and only the last sets zukerrno here.
char *getGpuReqAsString(const struct gpuReqEnt *req)
{
    if (req == NULL)
        return NULL;
    std::string out;
    auto part = [&](const std::string &p) {
        if (p.empty())
            return;
        if (!out.empty())
            out += ":";
        out += p;
    };
    if (req->num > 0)
        part("num=" + std::to_string(req->num) +
             (req->numScope == 0x20000 ? "/task" : req->numScope == 0x30000 ? "/host" : ""));
    if (const char *mode = getGpuModeString(req->mode))
        part(std::string("mode=") + mode);
    // The sign is tested before the bits: in -1 every bit is set, so the bit tests alone would
    // show options that were not given.
    if (req->mps == 0) {
        part("mps=no");
    } else if (req->mps > 0) {
        std::string m;
        if (req->mps & 0x1)
            m = "mps=yes";
        else if (req->mps & 0x2)
            m = "mps=per_socket";
        else if (req->mps & 0x4)
            m = "mps=per_gpu";
        if (req->mps & 0x8)
            m += ",shared";
        if (req->mps & 0x10)
            m += ",nocvd";
        part(m);
    }
    if (req->j_exclusive >= 0)
        part(req->j_exclusive ? "j_exclusive=yes" : "j_exclusive=no");
    char num[400];
    if (req->gmodel[0] != '\0') {
        const char *dash = strchr(req->gmodel, '-');
        if (dash == NULL) {
            part(std::string("gmodel=") + req->gmodel);
        } else {
            // "abc-12.000000" becomes "abc-12.00"; the length passed to the string below keeps the
            // dash.
            snprintf(num, sizeof(num), "%.2lf", atof(dash + 1));
            part("gmodel=" + std::string(req->gmodel, (size_t)(dash - req->gmodel) + 1) + num);
        }
    }
    if (req->gmem[0] != '\0') {
        snprintf(num, sizeof(num), "%.2lf", atof(req->gmem));
        part(std::string("gmem=") + num);
    }
    if (req->nvlink[0] != '\0')
        part(std::string("nvlink=") + req->nvlink);
    if (req->gtile[0] != '\0')
        part(std::string("gtile=") + req->gtile);
    if (req->aff == 0)
        part("aff=no");
    if (req->block >= 0)
        part(req->block ? "block=yes" : "block=no");
    if (req->gpack >= 0)
        part(req->gpack ? "gpack=yes" : "gpack=no");
    if (out.empty())
        return NULL;
    // One byte stays free for the terminator, which the zeroed buffer already supplies.
    if (out.size() > RENDER_SIZE - 1)
        out.resize(RENDER_SIZE - 1);
    char *text = (char *)calloc(RENDER_SIZE, 1);
    if (text == NULL) {
        zukerrno = 55;
        return NULL;
    }
    memcpy(text, out.c_str(), out.size());
    return text;
}
