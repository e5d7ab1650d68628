// Address ranges: blank-separated IPv4 and IPv6 patterns whose fields are
// values, low-high ranges or '*'; an address matches a pattern of its own
// family when each field pair matches, a short pattern on its leading fields.
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "zo.h"

// Matching and checking both split a list at blanks and each pattern at its separator, working on
// local copies because the cutting writes into the text. withinAddrRange finds the family of the
// address, skips patterns of the other family and compares field by field until one pattern
// matches. validateAddrRange applies stricter rules to the same syntax: it checks digits, limits
// and field counts, which the matching code does not. IPv6 expansion returns a shared static
// buffer, so a result must be copied before the next expansion and concurrent calls would disturb
// each other.
#define ADDR_TEXT_MAX 2048
#define ADDR_FAMILY_IPV4 1
#define ADDR_FAMILY_IPV6 2
#define IPV4_FIELD_MAX 255
#define IPV6_FIELD_MAX 0xffff
#define IPV4_FIELDS 4
#define IPV6_FIELDS 8
#define IPV4_MAPPED_PREFIX "::ffff:"
// Log class that selects the field-comparison debug lines.
#define LC_ADDRRANGE 0x40

// A range list in a copy of at most ADDR_TEXT_MAX - 1 characters. A pattern
// that the cut shortens is dropped with a log line: 10.1.2.3 cut to 10.1
// would match far more than the administrator wrote. 1 when a pattern was
// dropped.
static int copyRangeList(char *list, const char *rangeList, const char *fname)
{
    mystrncpy(list, rangeList, ADDR_TEXT_MAX);
    size_t n = strlen(list);
    if (rangeList[n] == '\0' || rangeList[n] == ' ' || rangeList[n] == '\t')
        return 0;
    // Walks back to the blank before the cut pattern, so that ending the list here drops just that
    // pattern. A list made of one overlong pattern becomes empty.
    char *start = list + n;
    while (start > list && start[-1] != ' ' && start[-1] != '\t')
        start--;
    zo_syslog(LOG_ERR, "%s: address range list is cut at %d characters; its shortened pattern <%s> is ignored",
              fname, ADDR_TEXT_MAX - 1, start);
    *start = '\0';
    return 1;
}

// Next field of a text cut at sep: an empty field between two separators
// counts, a trailing separator adds none. NULL when the text is used up.
static char *cutField(char **cursor, char sep)
{
    // Fields are cut in place and point into the caller's buffer. "1..2" gives "1", "" and "2",
    // while "10.1." gives two fields.
    char *start = *cursor;
    if (start == NULL || *start == '\0')
        return NULL;
    char *end = strchr(start, sep);
    if (end == NULL) {
        *cursor = start + strlen(start);
    } else {
        *end = '\0';
        *cursor = end + 1;
    }
    return start;
}

int isIPv4MappedIPv6Format(char *text)
{
    if (text == NULL)
        return 0;
    for (char *p = text; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    size_t plen = strlen(IPV4_MAPPED_PREFIX);
    return strncmp(text, IPV4_MAPPED_PREFIX, plen) == 0 && strchr(text + plen, '.') != NULL;
}

int hasIPv4Separator(char *text)
{
    if (text == NULL || strchr(text, '.') == NULL)
        return 0;
    return !isIPv4MappedIPv6Format(text);
}

int hasIPv6Separator(const char *text)
{
    return text != NULL && strchr(text, ':') != NULL && strchr(text, '.') == NULL;
}

// Writes out the first "::" as the zero groups needed to reach eight. The result is a static
// buffer that the next call overwrites; NULL gives NULL.
char *convertCompressZeros(const char *text)
{
    static char expanded[ADDR_TEXT_MAX];

    if (text == NULL)
        return NULL;
    const char *gap = strstr(text, "::");
    if (gap == NULL) {
        mystrncpy(expanded, text, sizeof(expanded));
        return expanded;
    }

    char before[ADDR_TEXT_MAX];
    size_t blen = (size_t)(gap - text);
    if (blen >= sizeof(before))
        blen = sizeof(before) - 1;
    memcpy(before, text, blen);
    before[blen] = '\0';
    const char *after = gap + 2;

    // Each non-empty side holds one group more than it has colons. For fe80::1 that makes 2
    // groups, so six "0:" are put between "fe80:" and "1".
    int groups = 0;
    if (before[0] != '\0') {
        groups++;
        for (const char *p = before; *p; p++)
            groups += *p == ':';
    }
    if (*after != '\0') {
        groups++;
        for (const char *p = after; *p; p++)
            groups += *p == ':';
    }

    std::string out = before;
    if (before[0] != '\0')
        out += ':';
    for (int i = groups; i < IPV6_FIELDS; i++)
        out += "0:";
    // With nothing after the gap, the last "0:" would leave a stray colon: "::" must end as
    // 0:0:0:0:0:0:0:0.
    if (*after == '\0' && !out.empty() && out.back() == ':')
        out.pop_back();
    out += after;
    mystrncpy(expanded, out.c_str(), sizeof(expanded));
    return expanded;
}

// A pattern or address field read as 32-bit long: larger values saturate.
static long readField(const char *text, int base)
{
    // strtol stops at the first character that is no digit of the base and gives 0 when there is
    // none. Negative values pass through for the caller to refuse. The upper limit keeps the casts
    // to int in the debug line exact.
    long v = strtol(text, NULL, base);
    return v > INT_MAX ? INT_MAX : v;
}

// Turns the pattern field into an inclusive range and tests the address field against it. "7"
// becomes 7 to 7, "10-20" accepts 15, and "*" is open to the top. Both fields are read in the
// family's base, so "10" means 16 in an IPv6 pattern. An unknown family or a negative number gives
// no match.
int compareAddrValues(const char *patternField, const char *addressField, int family)
{
    static const char fname[] = "compareAddrValues";
    int base;

    if (family == ADDR_FAMILY_IPV4)
        base = 10;
    else if (family == ADDR_FAMILY_IPV6)
        base = 16;
    else
        return 0;

    long value = readField(addressField, base);
    if (value < 0) {
        if (logclass & LC_ADDRRANGE)
            zo_syslog(LOG_DEBUG3, "%s: Bad address value <%s>", fname, addressField);
        return 0;
    }

    char low[ADDR_TEXT_MAX];
    mystrncpy(low, patternField, sizeof(low));
    char *dash = strchr(low, '-');
    // Without a dash both ends read the same text, which makes a single value a range of one and a
    // lone "*" the full range.
    const char *high = low;
    if (dash != NULL) {
        *dash = '\0';
        high = dash + 1;
    }

    long hi, lo;
    if (high[0] == '*') {
        hi = INT_MAX;
    } else if ((hi = readField(high, base)) < 0) {
        if (logclass & LC_ADDRRANGE)
            zo_syslog(LOG_DEBUG3, "%s: Bad high range value <%s>", fname, high);
        return 0;
    }
    if (low[0] == '*') {
        lo = 0;
    } else if ((lo = readField(low, base)) < 0) {
        if (logclass & LC_ADDRRANGE)
            zo_syslog(LOG_DEBUG3, "%s: Bad low range value <%s>", fname, low);
        return 0;
    }

    if (logclass & LC_ADDRRANGE)
        zo_syslog(LOG_DEBUG3, "%s: Low <%d> High <%d> Value <%d>", fname, (int)lo, (int)hi, (int)value);
    return lo <= value && value <= hi;
}

// One end of a field: "*", or only digits of the family's base.
static int validFieldEnd(const char *end, int family, long *value)
{
    long max = family == ADDR_FAMILY_IPV4 ? IPV4_FIELD_MAX : IPV6_FIELD_MAX;

    // Leaves *value untouched for "*", so the caller has to supply the bound that the star stands
    // for.
    if (strcmp(end, "*") == 0)
        return 1;
    for (const char *p = end; *p; p++)
        if (family == ADDR_FAMILY_IPV4 ? !isdigit((unsigned char)*p) : !isxdigit((unsigned char)*p))
            return 0;
    // An empty end passes the digit loop and reads as 0. A number too big for the type comes back
    // as the largest unsigned long and fails the limit below.
    unsigned long v = strtoul(end, NULL, family == ADDR_FAMILY_IPV4 ? 10 : 16);
    if (v > (unsigned long)max)
        return 0;
    *value = (long)v;
    return 1;
}

// Accepts a value, a range or "*" whose ends are within the family's limit and in ascending order:
// "10-20" passes, "20-10" and "1-2-3" do not, the last because its upper end "2-3" contains a
// dash.
int validateAddrValue(const char *field, int family)
{
    if (field == NULL || (family != ADDR_FAMILY_IPV4 && family != ADDR_FAMILY_IPV6))
        return 0;
    long max = family == ADDR_FAMILY_IPV4 ? IPV4_FIELD_MAX : IPV6_FIELD_MAX;

    char low[ADDR_TEXT_MAX];
    mystrncpy(low, field, sizeof(low));
    char *dash = strchr(low, '-');
    long lo = 0, hi = max;
    if (dash != NULL) {
        *dash = '\0';
        const char *high = dash + 1;
        hi = 0;
        if (strcmp(high, "*") == 0)
            hi = max;
        else if (!validFieldEnd(high, family, &hi))
            return 0;
    }
    if (strcmp(low, "*") == 0)
        lo = 0;
    else if (!validFieldEnd(low, family, &lo))
        return 0;
    return lo <= hi;
}

// The family of a pattern or address text, with text advanced past an
// IPv4-mapped prefix and "::" written out. 0 for a text of neither kind.
static int textFamily(char *text, const char **fields)
{
    // A mapped address holds both ':' and '.', so the first two tests each turn it down and it
    // reaches the third. There the prefix is skipped and the remainder is treated as plain IPv4.
    if (hasIPv4Separator(text)) {
        *fields = text;
        return ADDR_FAMILY_IPV4;
    }
    if (hasIPv6Separator(text)) {
        *fields = convertCompressZeros(text);
        return ADDR_FAMILY_IPV6;
    }
    if (isIPv4MappedIPv6Format(text)) {
        *fields = text + strlen(IPV4_MAPPED_PREFIX);
        return ADDR_FAMILY_IPV4;
    }
    *fields = text;
    return 0;
}

// A NULL list places no restriction and matches, while an empty list matches nothing, as does a
// missing or empty address. The address must be writable, since an IPv4 or IPv4-mapped one is
// lower-cased in place.
int withinAddrRange(const char *rangeList, char *address)
{
    static const char fname[] = "withinAddrRange";

    if (rangeList == NULL)
        return 1;
    if (rangeList[0] == '\0' || address == NULL || address[0] == '\0')
        return 0;

    char addr[ADDR_TEXT_MAX];
    mystrncpy(addr, address, sizeof(addr));
    const char *addrFields;
    int family = textFamily(addr, &addrFields);
    if (family == 0)
        return 0;
    // Keep the caller's lower-casing and our own expansion apart: the
    // expansion lives in a buffer that the pattern's expansion reuses.
    if (family == ADDR_FAMILY_IPV4)
        for (char *p = address; *p; p++)
            *p = (char)tolower((unsigned char)*p);
    char addrCopy[ADDR_TEXT_MAX];
    mystrncpy(addrCopy, addrFields, sizeof(addrCopy));
    char sep = family == ADDR_FAMILY_IPV4 ? '.' : ':';

    char list[ADDR_TEXT_MAX];
    copyRangeList(list, rangeList, fname);
    char *save = NULL;
    for (char *pat = strtok_r(list, " \t", &save); pat; pat = strtok_r(NULL, " \t", &save)) {
        const char *patFields;
        int pfamily = textFamily(pat, &patFields);
        if (pfamily == 0) {
            // A pattern without separators names just the first field. If it is valid as an IPv4
            // value, such as "10" or "*", it is tried against either family; "300" or "ffff" is
            // valid only as hexadecimal and so applies to IPv6 addresses alone.
            if (validateAddrValue(pat, ADDR_FAMILY_IPV4))
                pfamily = family;
            else if (validateAddrValue(pat, ADDR_FAMILY_IPV6))
                pfamily = ADDR_FAMILY_IPV6;
            else
                pfamily = family;
        }
        if (pfamily != family)
            continue;

        char patBuf[ADDR_TEXT_MAX], addrBuf[ADDR_TEXT_MAX];
        mystrncpy(patBuf, patFields, sizeof(patBuf));
        // The address is copied afresh for each pattern, because cutField leaves terminators in
        // it.
        mystrncpy(addrBuf, addrCopy, sizeof(addrBuf));
        char *pc = patBuf, *ac = addrBuf;
        int matched = 1;
        for (;;) {
            char *pf = cutField(&pc, sep);
            char *af = cutField(&ac, sep);
            if (pf == NULL || af == NULL)
                break;
            if (!compareAddrValues(pf, af, family)) {
                matched = 0;
                break;
            }
        }
        if (matched)
            return 1;
    }
    return 0;
}

// Returns 1 when each pattern in the list is well formed and 0 at the first bad one. NULL is
// valid, and so is an empty or blank list, although withinAddrRange matches no address against it.
int validateAddrRange(const char *rangeList)
{
    static const char fname[] = "validateAddrRange";

    if (rangeList == NULL)
        return 1;

    // A list too long to be read whole cannot be called valid.
    char list[ADDR_TEXT_MAX];
    if (copyRangeList(list, rangeList, fname))
        return 0;
    char *save = NULL;
    for (char *pat = strtok_r(list, " \t", &save); pat; pat = strtok_r(NULL, " \t", &save)) {
        char original[ADDR_TEXT_MAX];
        // Kept for the log lines, because cutField breaks up pat while it is being checked.
        mystrncpy(original, pat, sizeof(original));
        char *fields = pat;
        int family, maxFields;
        char sep;
        if (hasIPv4Separator(pat)) {
            family = ADDR_FAMILY_IPV4;
            maxFields = IPV4_FIELDS;
            sep = '.';
        } else if (hasIPv6Separator(pat)) {
            family = ADDR_FAMILY_IPV6;
            maxFields = IPV6_FIELDS;
            sep = ':';
            const char *gap = strstr(pat, "::");
            if (gap != NULL) {
                // With two gaps there would be no telling how many zero groups belong to each.
                if (strstr(gap + 2, "::") != NULL)
                    return 0;
                if (gap != pat)
                    maxFields = IPV6_FIELDS - 1;
            }
        } else if (isIPv4MappedIPv6Format(pat)) {
            family = ADDR_FAMILY_IPV4;
            maxFields = IPV4_FIELDS;
            sep = '.';
            fields = pat + strlen(IPV4_MAPPED_PREFIX);
        } else {
            // Checking as a single hexadecimal field also covers IPv4 values: decimal digits are
            // hexadecimal digits too, and a number up to 255 read that way stays below ffff.
            family = ADDR_FAMILY_IPV6;
            maxFields = 1;
            sep = ':';
        }

        int count = 0;
        char *cursor = fields;
        // The limit is tested before the field, so a fifth IPv4 field is reported as too many
        // fields whatever it contains.
        for (char *f = cutField(&cursor, sep); f; f = cutField(&cursor, sep)) {
            if (count >= maxFields) {
                zo_syslog(LOG_ERR, "%s: too many fields in address range <%s>", fname, original);
                return 0;
            }
            if (!validateAddrValue(f, family)) {
                zo_syslog(LOG_ERR, "%s: invalid address range <%s>\n", fname, original);
                return 0;
            }
            count++;
        }
        if (count == 0) {
            zo_syslog(LOG_ERR, "%s: invalid address range <%s>\n", fname, original);
            return 0;
        }
    }
    return 1;
}

// Tells whether the list holds at least one pattern that could apply to the socket family, going
// by separators alone and not by the field values. It takes AF_INET or AF_INET6, not the
// ADDR_FAMILY codes used above. Unlike in withinAddrRange, a NULL list gives 0 here.
int isAddressRangeAvaileble4Family(const char *rangeList, int family)
{
    static const char fname[] = "isAddressRangeAvaileble4Family";

    if (rangeList == NULL || rangeList[0] == '\0')
        return 0;
    if (family != AF_INET && family != AF_INET6)
        return 0;

    char list[ADDR_TEXT_MAX];
    copyRangeList(list, rangeList, fname);
    char *save = NULL;
    for (char *pat = strtok_r(list, " \t", &save); pat; pat = strtok_r(NULL, " \t", &save)) {
        int hasDot = strchr(pat, '.') != NULL;
        int hasColon = strchr(pat, ':') != NULL;
        // An IPv4-mapped pattern holds a '.', so it counts with IPv4.
        if (family == AF_INET && (hasDot || !hasColon))
            return 1;
        // A pattern with neither '.' nor ':' counts for both families, so "10" or "*" answers 1
        // for either one.
        if (family == AF_INET6 && !hasDot)
            return 1;
    }
    return 0;
}
