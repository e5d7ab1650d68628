// Character sets and dates: the built-in message catalogue (only a flag),
// the fixed time layouts (their texts come from the date caches,
// lib.datecache.cpp), Shift-JIS-aware byte searches and the in-place
// rewriting of escaped 8-bit and Unicode text.
#include "zo.h"
#include "lib.misc.h"
#include "lib.i18n.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

int I18nInitFlag = 0;
int use_SHIFT_JIS = 0;
int zo_catd = 0;

static const char *const i18n_ct_format[I18N_CT_FORMATS] = {
    "%Ec\n", "%a %b %d %T %Y", "%b %d %T %Y", "%a %b %d %T",
    "%b %d %H:%M", "%m/%d/%Y", "%H:%M:%S",
};
const int i18n_ct_format_ID[I18N_CT_FORMATS] = {1, 2, 3, 4, 5, 6, 7};
const char *i18nCTFormatStr[I18N_CT_FORMATS];

int _i18n_init(int set)
{
    (void)set;
    I18nInitFlag = 1;
    return 0;
}

int _i18n_end(int catd)
{
    (void)catd;
    return 0;
}

void _i18n_ctime_init(int catd)
{
    (void)catd;
    for (int i = 0; i < I18N_CT_FORMATS; i++)
        i18nCTFormatStr[i] = i18n_ct_format[i];
}

void i18n_ctime_r(int catd, int layout, const time_t *t, char *buf, int size)
{
    (void)catd;
    ctimeLayoutText_(layout, t, buf, size);
}

char *i18n_ctime(int catd, int layout, const time_t *t)
{
    static char timeText[80];
    i18n_ctime_r(catd, layout, t, timeText, (int)sizeof(timeText));
    return timeText;
}

char *_i18n_printf(const char *fmt, ...)
{
    static char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut at the buffer's end.
    if (vsnprintf(text, sizeof(text), fmt, ap) < 0)
        text[0] = '\0';
    va_end(ap);
    return text;
}

int isSJIS1(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xF5);
}

int isSJIS2(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

void vyd_set_shift_jis(int on)
{
    use_SHIFT_JIS = on;
}

int isSHIFT_JIS(const char *p)
{
    if (!use_SHIFT_JIS || p == NULL)
        return 0;
    return isSJIS1((unsigned char)p[0]) && isSJIS2((unsigned char)p[1]);
}

char *vyd_strchr(const char *s, int c)
{
    if (s == NULL)
        return NULL;
    char want = (char)c;
    for (; *s; s++) {
        if (*s == want)
            return const_cast<char *>(s);
        if (isSHIFT_JIS(s))
            s++;
    }
    return want == '\0' ? const_cast<char *>(s) : NULL;
}

char *vyd_strrchr(const char *s, int c)
{
    if (s == NULL)
        return NULL;
    char want = (char)c;
    const char *last = NULL;
    for (; *s; s++) {
        if (*s == want)
            last = s;
        if (isSHIFT_JIS(s))
            s++;
    }
    return const_cast<char *>(last);
}

// Rebuilds s in place from a scratch copy, replacing each escape that
// starts with the two characters "\<mark>" and that decode() accepts. The
// decoded form is never longer than the escape, so the rewrite fits.
// decode() returns the number of characters of the escape it consumed
// (0 to keep it as text) and writes the bytes it produces to out.
// Returns -1, leaving s unchanged, when the copy cannot be had.
typedef size_t (*escapeDecoder)(const char *esc, char *out, size_t *outLen);

static int rewriteEscapes(char *s, char mark, escapeDecoder decode)
{
    size_t len = strlen(s);
    char *copy = strdup(s);
    if (copy == NULL)
        return -1;
    memset(s, 0, len);
    char *out = s;
    const char *p = copy;
    while (*p) {
        if (p[0] == '\\' && p[1] == mark) {
            char bytes[4];
            size_t n = 0;
            size_t used = decode(p, bytes, &n);
            if (used > 0) {
                memcpy(out, bytes, n);
                out += n;
                p += used;
                continue;
            }
            *out++ = *p++;
            *out++ = *p++;
            continue;
        }
        *out++ = *p++;
    }
    free(copy);
    return 0;
}

static size_t decodeOctalByte(const char *esc, char *out, size_t *outLen)
{
    const char *d = esc + 2;
    if ((d[0] != '2' && d[0] != '3') || d[1] < '0' || d[1] > '7' || d[2] < '0' || d[2] > '7')
        return 0;
    out[0] = (char)((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
    *outLen = 1;
    return 5;
}

static size_t decodeUnicode(const char *esc, char *out, size_t *outLen)
{
    const char *d = esc + 2;
    for (int i = 0; i < 4; i++)
        if (!isxdigit((unsigned char)d[i]))
            return 0;
    char hex[5] = {d[0], d[1], d[2], d[3], '\0'};
    unsigned cp = (unsigned)strtoul(hex, NULL, 16);
    if (cp >= 1 && cp <= 0x7F) {
        out[0] = (char)cp;
        *outLen = 1;
    } else if (cp <= 0x7FF) {
        // Code point 0 takes the two-byte form so it never ends the string.
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        *outLen = 2;
    } else {
        out[0] = (char)(0xE0 | (cp >> 12));
        out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        *outLen = 3;
    }
    return 6;
}

void convertToUTF8(char *s)
{
    if (s == NULL || strstr(s, "\\u") == NULL)
        return;
    (void)rewriteEscapes(s, 'u', decodeUnicode);
}

void zo_convertInput(int argc, char **argv)
{
    const char *on = getenv("ZOR_CONVERT_8BIT_INPUT");
    if (on == NULL || (strcmp(on, "y") != 0 && strcmp(on, "Y") != 0) || argv == NULL)
        return;
    for (int i = 0; i < argc; i++) {
        if (argv[i] == NULL || strstr(argv[i], "\\x") == NULL)
            continue;
        // Out of memory: this argument and every later one stay as given.
        if (rewriteEscapes(argv[i], 'x', decodeOctalByte) < 0)
            return;
    }
}
