// Host-name patterns of the host lists: wildcards and numeric ranges turned
// into one extended regular expression for the embedding daemon's compile
// hook, and the rewriting of patterns the converter cannot take (several
// bracket groups, ranges with leading zeros) into single-range ones.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.pattern.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.conf.regexp.h"
#include "zuk.h"

// Turns lists of host patterns into one extended regular expression and hands it to the compile
// hook pt2RegCompFunc. preprocess_reg_exp rewrites a list until its patterns suit convertToRegExp,
// while handleRegMember sorts pattern words by a leading '~' into two lists and converts both.
// Numeric bounds pass through expandRegExpWithRange to rangeToRegex, which spells a range out
// digit by digit. The two range helpers return static buffers, so their text must be used or
// copied before the next call. Failures are told apart through zukerrno, so a caller that relies
// on it clears it first.
#define RANGE_REGEX_SIZE 2048
// Room for the longest digit class, such as "[0-9]", which takes six bytes with its terminator.
#define DIGIT_CLASS_SIZE 10
// Nine digits keep a bound at 999999999 or less, which fits an int; ten digits could overflow it.
#define MAX_RANGE_DIGITS 9
// Covers the fixed text around the two copies of the name in changeHostNametoRegExp, nine
// characters and the terminator, with room to spare.
#define HOST_NAME_REGEX_EXTRA 33

namespace {

// Appends text to a buffer of RANGE_REGEX_SIZE bytes, never past its end.
void appendRegex(char *buf, size_t *len, const char *text)
{
    size_t n = strlen(text);
    // One byte stays reserved for the terminator: at length 2040 a 20-byte text is cut to 7 bytes,
    // so the length becomes 2047 and the NUL takes the last slot.
    if (*len + n >= RANGE_REGEX_SIZE)
        n = RANGE_REGEX_SIZE - 1 - *len;
    memcpy(buf + *len, text, n);
    *len += n;
    buf[*len] = '\0';
}

// Ten to the n by repeated multiplication; zero or a negative n gives 1. For bounds of up to nine
// digits rangeToRegex asks for at most 10^8, well inside an int.
int power10(int n)
{
    int p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The zero-padded width of the digits below a shared prefix. Bounds have at
// most MAX_RANGE_DIGITS digits, so the clamp never bites; it lets the
// compiler see that the alternative fits its buffer.
static int digitsWidth(int n)
{
    return n < 0 ? 0 : n > MAX_RANGE_DIGITS ? MAX_RANGE_DIGITS : n;
}

// A bound of a bracket group: 1 to 9 digits.
bool boundDigits(const char *s)
{
    // The length limit is what lets the caller use atoi without an overflow check; signs and
    // blanks fail the digit span.
    size_t n = strlen(s);
    return n > 0 && n <= MAX_RANGE_DIGITS && strspn(s, "0123456789") == n;
}

}  // namespace

// Works in two passes, counting the hits to size the buffer and then copying. The caller frees the
// result, and NULL means that the allocation failed. An empty pattern yields a plain copy.
char *replaceStringCopy_(const char *text, const char *pattern, const char *replacement)
{
    size_t plen = strlen(pattern), rlen = strlen(replacement);
    size_t hits = 0;
    // The test of plen keeps an empty pattern, which strstr finds at every position, from looping
    // without progress.
    for (const char *hit = strstr(text, pattern); plen > 0 && hit != NULL; hit = strstr(hit + plen, pattern))
        hits++;
    // The replaced patterns are not subtracted, so the size is an upper bound: "a*b*" with "*"
    // turned into ".*" gets 4 + 2 * 2 + 1 = 9 bytes and uses 7.
    size_t size = strlen(text) + hits * rlen + 1;
    char *out = (char *)calloc(size, 1);
    if (out == NULL)
        return NULL;
    char *to = out;
    const char *from = text;
    for (const char *hit = strstr(from, pattern); plen > 0 && hit != NULL; hit = strstr(from, pattern)) {
        memcpy(to, from, (size_t)(hit - from));
        to += hit - from;
        memcpy(to, replacement, rlen);
        to += rlen;
        // The search resumes in the source text behind the hit, so a replacement that contains the
        // pattern, as ".*" contains "*", is not replaced again.
        from = hit + plen;
    }
    strcpy(to, from);
    return out;
}

// Returns 0 when another '[' follows the first complete bracket group, as in "a[1-2]b[3-4]". A
// word with no group, or an unclosed one, passes here with 1.
int supportedRegExp(const char *pattern)
{
    const char *open = strchr(pattern, '[');
    const char *close = open != NULL ? strchr(open, ']') : NULL;
    if (close == NULL)
        return 1;
    return strchr(close, '[') != NULL ? 0 : 1;
}

// Matches the short name alone or followed by a domain: "hosta.dom" gives "^hosta$|^hosta[.].*".
// The caller's buffer is cut at the first dot, so it must be writable and holds just the short
// name afterwards. The caller frees the result.
char *changeHostNametoRegExp(char *name)
{
    char *dot = strchr(name, '.');
    if (dot != NULL)
        *dot = '\0';
    size_t size = 4 * strlen(name) + HOST_NAME_REGEX_EXTRA;
    char *out = (char *)malloc(size);
    if (out == NULL)
        return NULL;
    snprintf(out, size, "^%s$|^%s[.].*", name, name);
    return out;
}

// Returns a copy of the first bracket group, brackets included, for the caller to free. With c
// set, the group must also contain that character; 0 accepts whatever the group holds. A ']' ahead
// of the first '[' counts as no group.
char *regExpHaveRange(const char *pattern, char c)
{
    const char *open = strchr(pattern, '[');
    const char *close = strchr(pattern, ']');
    if (open == NULL || close == NULL || close < open)
        return NULL;
    char *group = strndup(open, (size_t)(close - open) + 1);
    if (group == NULL || c == 0 || strchr(group, c) != NULL)
        return group;
    free(group);
    return NULL;
}

// Turns "[low-high]", "[low:high]" or "[number]" into regular expression text that the caller
// frees. The group is cut up in place, so the caller must pass a writable copy and cannot reuse
// its content. A malformed group gives NULL, and zukerrno is left alone here.
char *expandRegExpWithRange(char *group)
{
    if (group == NULL)
        return NULL;
    char *low = group[0] == '[' ? group + 1 : group;
    char *close = strchr(low, ']');
    if (close != NULL)
        *close = '\0';
    char *sep = strchr(low, '-');
    if (sep == NULL)
        sep = strchr(low, ':');
    char *high = NULL;
    if (sep != NULL) {
        *sep = '\0';
        high = sep + 1;
        // A second separator makes the group ambiguous, so "1-5-9" is rejected.
        if (strpbrk(high, "-:") != NULL)
            return NULL;
    }
    // A low bound with leading zeros, such as "01", is refused because the generated digits carry
    // no padding; a plain "0" is accepted. Patterns refused here are what adjust_reg_exp rewrites.
    if (!boundDigits(low) || (low[0] == '0' && low[1] != '\0'))
        return NULL;
    if (high == NULL)
        return strdup(low);
    if (!boundDigits(high) || high[0] == '0')
        return NULL;
    int a = atoi(low), b = atoi(high);
    if (a > b)
        return NULL;
    // Equal bounds must not reach rangeToRegex: every digit would land in the common prefix and no
    // position would be left to vary.
    if (a == b)
        return strdup(low);
    // rangeToRegex returns its static buffer, so the caller gets a copy that survives the next
    // range.
    return strdup(rangeToRegex(a, b));
}

// Writes one digit or a digit class into a static buffer that the next call overwrites. Both
// bounds must lie in 0 to 9.
char *toRegForRange(int low, int high)
{
    static char cls[DIGIT_CLASS_SIZE];
    if (low == high)
        snprintf(cls, sizeof(cls), "%d", low);
    else
        snprintf(cls, sizeof(cls), "[%d-%d]", low, high);
    return cls;
}

// Alternatives for the numbers start..end: the common leading digits, then
// the low side (start up to the next round number at every position), the
// high side (the round numbers up to end) and the middle block.
char *rangeToRegex(int start, int end)
{
    static char buf[RANGE_REGEX_SIZE];
    char prefix[MAX_RANGE_DIGITS + 2] = "";
    int count = 0;
    // Walks both numbers from the last digit and collects equal digits, dropping what was
    // collected at each difference, so that just the common leading digits remain. For 120 and 135
    // the last two digits differ and "1" is left. count ends as the number of digits in end.
    for (int e = end, s = start; e > 0; e /= 10, s /= 10, count++) {
        size_t have = strlen(prefix);
        if (e % 10 == s % 10 && have + 1 < sizeof(prefix)) {
            memmove(prefix + 1, prefix, have + 1);
            prefix[0] = (char)('0' + e % 10);
        } else {
            prefix[0] = '\0';
        }
    }
    if (count == 0)
        count = 1;  // end 0: no range, but one digit position
    size_t len = 0;
    buf[0] = '\0';
    bool hasPrefix = prefix[0] != '\0';
    if (hasPrefix) {
        count -= (int)strlen(prefix);
        // Takes the common digits out of both bounds: 120 to 135 with prefix "1" becomes 20 to 35
        // with two positions left, and the text starts with "1(".
        int shift = atoi(prefix) * power10(count);
        start -= shift;
        end -= shift;
        appendRegex(buf, &len, prefix);
    }
    appendRegex(buf, &len, "(");
    bool first = true;
    // Twice the output size, so that a class, its leading digits and the longest tail fit
    // together.
    char alt[2 * RANGE_REGEX_SIZE];
    char tail[RANGE_REGEX_SIZE] = "";
    auto addAlt = [&](const char *text) {
        if (!first)
            appendRegex(buf, &len, "|");
        appendRegex(buf, &len, text);
        first = false;
    };
    // The tail stands for the lower positions that are already free to take any digit. An empty
    // tail marks the last position, where the bound itself still has to be included.
    auto growTail = [&]() {
        size_t t = strlen(tail);
        if (t + 6 < sizeof(tail))
            strcat(tail, "[0-9]");
    };

    // Low side: from the last position upward, covers the numbers from start to the end of its
    // leading block. For 8 to 123 it adds "[8-9]" and then "[1-9][0-9]", that is 8 to 9 and 10 to
    // 99.
    for (int i = 0; i <= count - 2; i++) {
        int d = start / power10(i) % 10;
        int s = start / power10(i + 1);
        // Above the last position the digit itself was covered by the previous step, so the class
        // starts at d + 1; with a 9 there is nothing left to cover.
        if (!(d == 9 && tail[0] != '\0')) {
            int c = tail[0] != '\0' ? 1 : 0;
            char cls[DIGIT_CLASS_SIZE];
            // toRegForRange reuses one static buffer, so the class is copied before it goes into
            // the alternative.
            snprintf(cls, sizeof(cls), "%s", toRegForRange(d + c, 9));
            // Without a prefix, leading zeros must not appear: 8 is matched as "8" and not "08".
            // Behind a prefix they are real digits, so 101 to 112, reduced to 1 to 12, needs
            // "0[1-9]" to match 101 to 109.
            if (s == 0 && !hasPrefix)
                snprintf(alt, sizeof(alt), "%s%s", cls, tail);
            else if (hasPrefix)
                snprintf(alt, sizeof(alt), "%0*d%s%s", digitsWidth(count - i - 1), s, cls, tail);
            else
                snprintf(alt, sizeof(alt), "%d%s%s", s, cls, tail);
            addAlt(alt);
        }
        growTail();
    }

    // The high side starts again at the last position, so its tail has to be empty.
    tail[0] = '\0';
    // High side: covers the numbers from the last round block up to end. For 8 to 123 it adds
    // "12[0-3]" and then "1[0-1][0-9]", that is 120 to 123 and 100 to 119.
    for (int i = 0; i <= count - 2; i++) {
        int d = end / power10(i) % 10;
        int e = end / power10(i + 1);
        // Above the last position the class stops at d - 1, since the previous step covered d
        // itself; a 0 there has no smaller digit and adds nothing.
        if (!(d == 0 && tail[0] != '\0')) {
            int c = tail[0] != '\0' ? 1 : 0;
            // No padding is needed on this side, because the top remaining digit of end is larger
            // than that of start and so is not zero.
            snprintf(alt, sizeof(alt), "%d%s%s", e, toRegForRange(0, d - c), tail);
            addAlt(alt);
        }
        growTail();
    }

    // Compares the top remaining digits. The two sides have covered the blocks of s and e, so the
    // middle holds what lies strictly between them; for 150 to 320 that is "2[0-9][0-9]".
    int s = start / power10(count - 1), e = end / power10(count - 1);
    // Neighbouring blocks leave no middle: 120 to 135 ends as "1(2[0-9]|3[0-5])". With a single
    // digit position the loops added nothing and the class s to e is the whole range, as in
    // "1([3-7])" for 13 to 17.
    if (!(e - s < 2 && tail[0] != '\0')) {
        int c = tail[0] != '\0' ? 1 : 0;
        if (s + 1 == e - 1 && tail[0] != '\0')
            snprintf(alt, sizeof(alt), "%d%s", s + c, tail);
        else
            snprintf(alt, sizeof(alt), "[%d-%d]%s", s + c, e - c, tail);
        addAlt(alt);
    }
    appendRegex(buf, &len, ")");
    return buf;
}

// Joins one alternative per word with '|', each with its own '^', and returns what the compile
// hook makes of the result. NULL can mean an error, told by zukerrno, but also a NULL or empty
// list or an unset hook. A caller therefore cannot take NULL alone as failure.
char *convertToRegExp(const char *list)
{
    if (list == NULL)
        return NULL;
    if (searchAsterik(list))
        return strdup("");
    // A '*' in a host pattern means any text, which a regular expression writes as ".*". Doing
    // this on a copy also leaves the caller's list untouched by the cuts made below.
    char *copy = replaceStringCopy_(list, "*", ".*");
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    char *expr = NULL;
    bool ok = true;
    int n = 0;
    char *cursor = copy;
    for (char *word = getNextWord_(&cursor); ok && word != NULL; word = getNextWord_(&cursor), n++) {
        if (!supportedRegExp(word)) {
            zukerrno = ZUKE_BAD_REGEXP;
            ok = false;
            break;
        }
        if (n > 0)
            expr = mycat(expr, "|", "convertToRegExp");
        // A plain name gets its own anchors from changeHostNametoRegExp and needs none of the
        // steps below.
        if (!isRegExp(word)) {
            char *alt = changeHostNametoRegExp(word);
            if (alt == NULL) {
                zukerrno = ZUKE_NO_MEM;
                ok = false;
                break;
            }
            expr = mycat(expr, alt, "convertToRegExp");
            free(alt);
            continue;
        }
        // Has to be read before the word is cut at its '['.
        bool endsWithStar = word[strlen(word) - 1] == '*';
        expr = mycat(expr, "^", "convertToRegExp");
        char *group = regExpHaveRange(word, 0);
        if (group != NULL) {
            // A returned group proves that the word has a '[' with a ']' behind it, so neither
            // search can yield NULL.
            char *open = strchr(word, '[');
            char *rest = strchr(word, ']') + 1;
            int before = zukerrno;
            // zukerrno is cleared so that an out-of-memory code left by earlier work is not taken
            // for a failure of this range. A good range puts the old value back; a bad one is
            // reported as ZUKE_BAD_REGEXP.
            zukerrno = ZUKE_NO_ERROR;
            char *range = expandRegExpWithRange(group);
            free(group);
            if (range != NULL)
                zukerrno = before;
            if (range == NULL) {
                if (zukerrno != ZUKE_NO_MEM)
                    zukerrno = ZUKE_BAD_REGEXP;
                ok = false;
                break;
            }
            *open = '\0';
            // Replaces the bracket group in its place: "node[1-3]x" becomes "^node([1-3])x",
            // followed by the ending added below.
            expr = mycat(expr, word, "convertToRegExp");
            expr = mycat(expr, range, "convertToRegExp");
            expr = mycat(expr, rest, "convertToRegExp");
            free(range);
        } else {
            expr = mycat(expr, word, "convertToRegExp");
        }
        // A pattern must end at the end of the name or at a dot that starts a domain, so "node1"
        // does not match "node12". A trailing '*' already accepts any rest.
        if (!endsWithStar)
            expr = mycat(expr, "($|[.].*)", "convertToRegExp");
    }
    char *handle = NULL;
    if (ok && expr != NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: Converted <%s> to <%s>", "convertToRegExp", list, expr);
        // With no hook installed the expression is dropped and NULL returned, with zukerrno
        // unchanged.
        if (pt2RegCompFunc != NULL) {
            handle = pt2RegCompFunc(expr);
            if (handle == NULL)
                zukerrno = ZUKE_BAD_REGEXP;
        }
    }
    free(expr);
    free(copy);
    return handle;
}

// The comma elements of a pattern's first bracket group, each as a pattern
// of its own: " pre[e1]post pre[e2]post ...". The result is sized to what
// it holds.
char *expandMultiplePattern(const char *pattern, int numElements)
{
    (void)numElements;
    const char *open = strchr(pattern, '[');
    const char *close = open != NULL ? strchr(open, ']') : NULL;
    if (close == NULL)
        return NULL;
    // Further bracket groups are part of the suffix and are copied unchanged into each element's
    // pattern.
    size_t plen = (size_t)(open - pattern), slen = strlen(close + 1);
    size_t mlen = (size_t)(close - open) - 1;
    size_t elements = 1;
    for (const char *c = open + 1; c < close; c++)
        elements += *c == ',';
    // every element: blank, prefix, brackets, suffix; the elements and
    // their commas together are the middle
    size_t size = elements * (1 + plen + 2 + slen) + mlen + 1;
    // For "a[1,3-5]b" this is 2 * (1 + 1 + 2 + 1) + 5 + 1 = 16 bytes; the text " a[1]b a[3-5]b"
    // needs 15 with its terminator.
    char *out = (char *)malloc(size);
    if (out == NULL)
        return NULL;
    size_t len = 0;
    const char *elem = open + 1;
    for (;;) {
        // The last element ends at the bracket and not at a comma. An empty element is kept as
        // "[]".
        const char *stop = elem;
        while (stop < close && *stop != ',')
            stop++;
        len += (size_t)snprintf(out + len, size - len, " %.*s[%.*s]%s", (int)plen, pattern, (int)(stop - elem),
                                elem, close + 1);
        if (stop >= close)
            break;
        elem = stop + 1;
    }
    return out;
}

namespace {

const char regMemberFn[] = "handleRegMember";

// Appends text to a growing buffer; false (batch error 97) when it cannot.
bool appendTo(char **buf, size_t *size, const char *text)
{
    size_t have = strlen(*buf), add = strlen(text);
    if (have + add + 1 > *size) {
        // Doubling the needed size keeps repeated appends from reallocating each time. If realloc
        // fails, the old buffer stays valid and the caller still frees it.
        size_t want = (have + add + 1) * 2;
        char *grown = (char *)realloc(*buf, want);
        if (grown == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", regMemberFn, "realloc", (int)want);
            zukerrno = ZUKE_CONF_FATAL;
            return false;
        }
        *buf = grown;
        *size = want;
    }
    memcpy(*buf + have, text, add + 1);
    return true;
}

int countCommas(const char *word)
{
    int n = 0;
    for (; *word; word++)
        n += *word == ',';
    return n;
}

}  // namespace

// Handles the pattern words of a list and skips plain names. Words with a leading '~' go to the
// negative result, others to the positive one, and comma groups are split first. Returns -1 with
// both results NULL on a NULL list or a memory failure. A malformed pattern still returns 0, with
// a NULL result and ZUKE_BAD_REGEXP, which rewritePattern relies on. The caller frees both
// results.
int handleRegMember(const char *list, char **positive, char **negative)
{
    *positive = NULL;
    *negative = NULL;
    if (list == NULL)
        return -1;
    size_t size[2];
    char *buf[2];
    size[0] = size[1] = 2 * strlen(list) + 1;
    buf[0] = (char *)calloc(size[0], 1);
    buf[1] = buf[0] != NULL ? (char *)calloc(size[1], 1) : NULL;
    // buf[1] is NULL when either allocation failed, so this one test covers both.
    if (buf[1] == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", regMemberFn, "calloc", (int)size[0]);
        free(buf[0]);
        zukerrno = ZUKE_CONF_FATAL;
        return -1;
    }
    bool seen[2] = {false, false};
    int rc = 0;
    char *copy = strdup(list);
    char *cursor = copy;
    for (char *word = copy != NULL ? getNextWord_(&cursor) : NULL; word != NULL; word = getNextWord_(&cursor)) {
        if (!isRegExp(word))
            continue;
        // The '~' is removed once the side is chosen, so the converter sees a bare host pattern.
        int side = word[0] == '~' ? 1 : 0;
        if (side == 1)
            word++;
        int elements = countCommas(word) + 1;
        bool ok;
        if (elements == 1) {
            ok = appendTo(&buf[side], &size[side], " ") && appendTo(&buf[side], &size[side], word);
        } else {
            char *split = expandMultiplePattern(word, elements);
            ok = split != NULL && appendTo(&buf[side], &size[side], split);
            if (split == NULL) {
                zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", regMemberFn, "realloc", (int)strlen(word));
                zukerrno = ZUKE_CONF_FATAL;
            }
            free(split);
        }
        if (!ok) {
            rc = -1;
            break;
        }
        seen[side] = true;
    }
    if (copy == NULL) {
        zukerrno = ZUKE_CONF_FATAL;
        rc = -1;
    }
    char **out[2] = {positive, negative};
    for (int side = 1; rc == 0 && side >= 0; side--) {
        // A side without words keeps its NULL result and is not sent through the converter.
        if (!seen[side])
            continue;
        *out[side] = convertToRegExp(buf[side]);
        if (*out[side] == NULL && zukerrno == ZUKE_NO_MEM)
            rc = -1;
    }
    if (rc != 0) {
        free(*positive);
        free(*negative);
        *positive = *negative = NULL;
    }
    free(copy);
    free(buf[0]);
    free(buf[1]);
    return rc;
}

// Three or more brackets mean that the word has more than one group: "a[1-2]" counts 2,
// "a[1-2]b[3-4]" counts 4.
int is_multi_range_condensed(const char *word)
{
    int n = 0;
    for (; *word; word++)
        n += *word == '[' || *word == ']';
    return n >= 3 ? 1 : 0;
}

// Puts the comma elements of a word into *out as separate patterns, or the word itself when it has
// no comma, and returns the number of elements. The count comes back even when memory ran out, so
// callers must test *out, which they also free.
int split_multi_pattern(const char *word, char **out)
{
    int elements = countCommas(word) + 1;
    char *split = elements > 1 ? expandMultiplePattern(word, elements) : NULL;
    const char *body = elements > 1 ? split : word;
    *out = NULL;
    if (body != NULL) {
        size_t size = strlen(body) + 2;
        if ((*out = (char *)malloc(size)) != NULL)
            snprintf(*out, size, " %s", body);
    }
    if (*out == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "split_multi_pattern", "malloc", (int)strlen(word));
        zukerrno = ZUKE_CONF_FATAL;
    }
    free(split);
    return elements;
}

// Moves zeros shared by both bounds out of the range and returns how many there were; *newRange
// gets the rest, for the caller to free. "001-020" gives 1 and "01-20", and the single value "007"
// gives 2 and "7". A ':' separator comes out as '-'.
int extract_leading_zeros(const char *range, char **newRange)
{
    const char *sep = strchr(range, '-');
    if (sep == NULL)
        sep = strchr(range, ':');
    // A zero counts as leading only with a digit behind it, so "0" and the last zero of "000" stay
    // as the value.
    auto zeroLed = [](const char *s, size_t k) { return s[k] == '0' && s[k + 1] >= '0' && s[k + 1] <= '9'; };
    size_t k = 0;
    if (sep == NULL) {
        while (zeroLed(range, k))
            k++;
        *newRange = strdup(range + k);
        return (int)k;
    }
    size_t lowLen = (size_t)(sep - range);
    const char *high = sep + 1;
    // Both bounds have to lose the same number of zeros, since these move into the common prefix;
    // the loop stops at the first position where either has no leading zero.
    while (k + 1 < lowLen && zeroLed(range, k) && zeroLed(high, k))
        k++;
    size_t size = strlen(range) + 1;
    if ((*newRange = (char *)malloc(size)) != NULL)
        snprintf(*newRange, size, "%.*s-%s", (int)(lowLen - k), range + k, high + k);
    return (int)k;
}

// Tells how a range can be written: 2 when the low bound has a leading zero and is no wider than
// the high one, as in "01-20", so that it must be split; 0 when it is wider, as in "01-5"; 1 for
// the rest. adjust_reg_exp splits on 2 alone.
int parse_range_type(const char *range)
{
    const char *sep = strchr(range, '-');
    if (sep == NULL)
        sep = strchr(range, ':');
    if (sep == NULL || !(range[0] == '0' && range[1] >= '0' && range[1] <= '9' && range + 1 < sep))
        return 1;
    return (size_t)(sep - range) <= strlen(sep + 1) ? 2 : 0;
}

// Splits a zero-led range at the first number that fills the low bound's width without a zero:
// "01-20" becomes "01-09" and "10-20". Both parts are allocated or both are NULL, and the caller
// frees them.
void split_range(const char *range, char **low, char **high)
{
    const char *sep = strchr(range, '-');
    if (sep == NULL)
        sep = strchr(range, ':');
    size_t width = sep != NULL ? (size_t)(sep - range) : strlen(range);
    const char *end = sep != NULL ? sep + 1 : range;
    char lowTop[MAX_RANGE_DIGITS + 2] = "0", highBottom[MAX_RANGE_DIGITS + 2] = "1";
    // Builds the two numbers at the split from the width: width 3 gives "099" and "100".
    for (size_t i = 1; i < width && i <= MAX_RANGE_DIGITS; i++) {
        strcat(lowTop, "9");
        strcat(highBottom, "0");
    }
    size_t size = strlen(range) + sizeof(lowTop) + 2;
    *low = (char *)malloc(size);
    *high = (char *)malloc(size);
    if (*low == NULL || *high == NULL) {
        free(*low);
        free(*high);
        *low = *high = NULL;
        return;
    }
    // A part that holds one number is written without a separator: "09-20" gives "09" and "10-20",
    // and "01-10" gives "01-09" and "10".
    if (width == strlen(lowTop) && strncmp(range, lowTop, width) == 0)
        snprintf(*low, size, "%.*s", (int)width, range);
    else
        snprintf(*low, size, "%.*s-%s", (int)width, range, lowTop);
    if (strcmp(end, highBottom) == 0)
        snprintf(*high, size, "%s", end);
    else
        snprintf(*high, size, "%s-%s", highBottom, end);
}

// Rewrites a range with leading zeros as patterns whose brackets hold none, with the zeros moved
// to the prefix. For prefix "n", "001-020" becomes "n0" with "01-20", which splits into "n00[1-9]"
// and "n0[10-20]". The result ends in a blank and belongs to the caller; NULL means that memory
// ran out.
char *adjust_reg_exp(const char *prefix, const char *range, const char *suffix)
{
    const bool trace = (logclass & (LC_EXEC | LC_TRACE)) != 0;
    const char *fn = "adjust_reg_exp";
    if (suffix == NULL)
        suffix = "";
    if (trace)
        zo_syslog(LOG_DEBUG, "%s,%d: enter: %s[%s]%s.", fn, __LINE__, prefix, range, suffix);
    char *bare = NULL;
    int zeros = extract_leading_zeros(range, &bare);
    if (bare == NULL)
        return NULL;
    size_t plen = strlen(prefix);
    char *pre = (char *)malloc(plen + (size_t)zeros + 1);
    if (pre == NULL) {
        free(bare);
        return NULL;
    }
    memcpy(pre, prefix, plen);
    memset(pre + plen, '0', (size_t)zeros);
    pre[plen + (size_t)zeros] = '\0';
    if (trace)
        zo_syslog(LOG_DEBUG, "%s,%d: adjust prefix and range to %s and %s.", fn, __LINE__, pre, bare);
    char *out = NULL;
    if (parse_range_type(bare) != 2) {
        size_t size = strlen(pre) + strlen(bare) + strlen(suffix) + 4;
        if ((out = (char *)malloc(size)) != NULL)
            snprintf(out, size, "%s[%s]%s ", pre, bare, suffix);
    } else {
        char *low, *high;
        split_range(bare, &low, &high);
        if (low != NULL) {
            if (trace)
                zo_syslog(LOG_DEBUG, "%s,%d, split range %s to %s and %s.", fn, __LINE__, bare, low, high);
            // The low part still starts with a zero in both bounds, so the next call strips at
            // least one digit, which ends the recursion. The high part starts with a nonzero digit
            // and needs no further work.
            char *lowText = adjust_reg_exp(pre, low, suffix);
            if (lowText != NULL) {
                size_t size = strlen(lowText) + strlen(pre) + strlen(high) + strlen(suffix) + 5;
                if ((out = (char *)malloc(size)) != NULL)
                    snprintf(out, size, "%s %s[%s]%s ", lowText, pre, high, suffix);
            }
            free(lowText);
        }
        free(low);
        free(high);
    }
    if (trace && out != NULL)
        zo_syslog(LOG_DEBUG, "%s,%d, leave: %s[%s]%s, adjusted_exp: %s.", fn, __LINE__, prefix, range, suffix, out);
    free(pre);
    free(bare);
    return out;
}

namespace {

const char preprocessFn[] = "preprocess_reg_exp";

// " word" appended to a growing text.
char *appendWord(char *text, const char *word)
{
    text = mycat(text, " ", preprocessFn);
    return mycat(text, word, preprocessFn);
}

// One single-group pattern of the second pass: kept when the converter
// takes it, rewritten when its range has leading zeros; false when the
// pattern is malformed.
bool rewritePattern(char **text, char *word, bool trace)
{
    char *pos, *neg;
    // Tries the pattern on the real converter and reads the verdict from zukerrno, so the old
    // value has to be cleared first. The compiled results are of no use here and are freed at
    // once.
    zukerrno = ZUKE_NO_ERROR;
    int rc = handleRegMember(word, &pos, &neg);
    free(pos);
    free(neg);
    if (rc == -1)
        return true;
    if (zukerrno != ZUKE_BAD_REGEXP) {
        *text = appendWord(*text, word);
        if (trace)
            zo_syslog(LOG_DEBUG, "%s,%d: direct append legal exp %s, newexp: %s.", preprocessFn, __LINE__, word,
                      *text);
        return true;
    }
    int code = 0;
    // A failed conversion can mean leading zeros or a real format error; checkHostPattern tells
    // them apart before the range is rewritten.
    if (checkHostPattern(word, &code) == -1) {
        if (trace)
            zo_syslog(LOG_DEBUG, "%s,%d: leave for illegal format: %s(%d).", preprocessFn, __LINE__, word, code);
        return false;
    }
    // The word is cut at its brackets into prefix, range and suffix, so it must be a private copy.
    // A leading '~' stays in the prefix and is repeated: "~n[01-20]" gives "~n0[1-9]" and
    // "~n[10-20]".
    char *open = strchr(word, '[');
    char *close = open != NULL ? strchr(open, ']') : NULL;
    if (close == NULL)
        return false;
    *open = '\0';
    *close = '\0';
    char *adjusted = adjust_reg_exp(word, open + 1, close[1] != '\0' ? close + 1 : NULL);
    if (adjusted == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    if (trace)
        zo_syslog(LOG_DEBUG, "%s,%d: adjust %s to %s, newexp: %s.", preprocessFn, __LINE__, word, adjusted,
                  *text != NULL ? *text : "");
    *text = appendWord(*text, adjusted);
    free(adjusted);
    return true;
}

}  // namespace

// Rewrites a list in two passes: the first breaks up words with several bracket groups, the second
// splits comma groups and removes leading zeros from ranges. Returns 1 with a new text in *out for
// the caller to free, or 0 with *out untouched when the list is blank, malformed or memory ran
// out.
int preprocess_reg_exp(const char *list, char **out)
{
    const bool trace = (logclass & (LC_EXEC | LC_TRACE)) != 0;
    if (trace)
        zo_syslog(LOG_DEBUG, "%s,%d: enter: %s.", preprocessFn, __LINE__, list);
    char *first = NULL;
    char *copy = strdup(list);
    char *cursor = copy;
    for (char *w = copy != NULL ? getNextWord2_(&cursor) : NULL; w != NULL; w = getNextWord2_(&cursor)) {
        if (!isRegExp(w) || !is_multi_range_condensed(w)) {
            first = appendWord(first, w);
            continue;
        }
        int count = 0, code = 0;
        char **single = multi_range_to_single_range(w, &count, INT_MAX, &code);
        if (single == NULL) {
            free(first);
            free(copy);
            return 0;
        }
        char *joined = NULL;
        for (int i = 0; i < count; i++) {
            joined = mycat(joined, single[i], preprocessFn);
            joined = mycat(joined, " ", preprocessFn);
        }
        freeSA(single, count);
        if (joined != NULL)
            first = appendWord(first, joined);
        if (trace)
            zo_syslog(LOG_DEBUG, "%s,%d: adjust exp host %s to %s, newexp0: %s.", preprocessFn, __LINE__, w,
                      joined != NULL ? joined : "", first != NULL ? first : "");
        free(joined);
    }
    free(copy);
    // A list without words ends here as a failure and not as an empty result.
    if (first == NULL || first[strspn(first, " ")] == '\0') {
        free(first);
        return 0;
    }

    char *second = NULL;
    bool ok = true;
    cursor = first;
    for (char *w = getNextWord2_(&cursor); ok && w != NULL; w = getNextWord2_(&cursor)) {
        if (!isRegExp(w)) {
            second = appendWord(second, w);
            continue;
        }
        char *split = NULL;
        int n = split_multi_pattern(w, &split);
        if (trace && split != NULL)
            zo_syslog(LOG_DEBUG, "%s,%d: split %s to %s.", preprocessFn, __LINE__, w, split);
        char *pcursor = split;
        for (int i = 0; ok && split != NULL && i < n; i++) {
            char *piece = getNextWord_(&pcursor);
            if (piece == NULL)
                break;
            // rewritePattern cuts its word in place and runs the word reader again through
            // handleRegMember, so it works on a copy.
            char *own = strdup(piece);
            ok = own != NULL && rewritePattern(&second, own, trace);
            free(own);
        }
        free(split);
    }
    free(first);
    if (!ok) {
        free(second);
        return 0;
    }
    if (trace)
        zo_syslog(LOG_DEBUG, "%s,%d: leave: %s.", preprocessFn, __LINE__, second != NULL ? second : "");
    *out = second != NULL ? second : strdup("");
    return 1;
}

void fini_jobvmHostsTab(void)
{
    if (jobvmHostsTab == NULL)
        return;
    // The entries go first, then the table itself. The pointer is cleared so that a second call
    // returns at once.
    h_freeRefTab_(jobvmHostsTab);
    free(jobvmHostsTab);
    jobvmHostsTab = NULL;
}
