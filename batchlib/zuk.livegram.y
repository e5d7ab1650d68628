%{
// The value language of live-reconfiguration keys: lists of names and
// numbers, ranges, percentages, share lists in square brackets and group
// administrators with rights. The rules record the items of a value, its
// format and the kinds of value found; zuk.livevalue.cpp judges them.
// The scanner below takes the longest token at each place; of two tokens
// of one length the one listed first wins.
#include "zuk.livevalue.h"

#include <stdio.h>
#include <string.h>

void LiC_error(const char *msg);
int LiC_lex(void);

// Prints a rule's text in syntax-debug mode.
static void rule(const char *text)
{
    if (LiC_syntaxDebug())
        printf("%s\n", text);
}
%}

%union {
    char *str;
}

%token <str> OTHERS ALL ALLREMOTE GRPADMRS STAR RANGE HOSTRESVAL PERCENTAGE INTVAL FLOATVAL EXCLWORD NORMALWORD
%token USER_SHARES

%type <str> normal_item str_value num_value rang_value group_admin

%left ','

%%

value: def_string                       { rule("value:def_string"); }
    | '(' def_string ')'                { rule("value:encap_def_string"); }
    | '(' ')'                           { rule("value:empty"); }
    ;

def_string: normal_def_string           { rule("def_string:normal_def_string"); }
    | encap_def_string                  { rule("def_string:encap_def_string"); }
    | '-'                               { rule("def_string:-"); LiC_setValType(LIC_VT_NUMBER); }
    | '!'                               { rule("def_string:!"); LiC_setValType(LIC_VT_NUMBER); }
    ;

encap_def_string: q_encap_def_string    { rule("encap_def_string:q_encap_def_string");
                                          LiC_setValType(LIC_VT_USER_SHARES); }
    | normal_encap_def_string           { rule("encap_def_string:normal_encap_def_string");
                                          LiC_setValType(LIC_VT_SHARE_LIST); }
    ;

normal_def_string: normal_item          { rule("normal_def_string:normal_item");
                                          LiC_setFormat2Normal(); LiC_addItems($1); }
    | normal_def_string normal_item     { rule("normal_def_string:recursion");
                                          LiC_setFormat2Normal(); LiC_addItems($2); }
    ;

q_encap_def_string: USER_SHARES '[' normal_encap_def_string ']'
                                        { rule("q_encap_def_string:unempty"); }
    | USER_SHARES empty_encap_item      { rule("q_encap_def_string:empty"); }
    ;

normal_encap_def_string: empty_encap_item
                                        { rule("normal_encap_def_string: empty_encap_item"); }
    | encap_item_list                   { rule("normal_encap_def_string: encap_item_list"); }
    ;

encap_item_list: encap_item             { rule("encap_item_list: encap_item"); }
    | encap_item_list encap_item        { rule("encap_item_list: recursion"); }
    ;

encap_item: '[' normal_item ',' INTVAL ']'
                                        { rule("encap_item:INT");
                                          if ((LiC_reqValType() & LIC_VT_NO_ZERO_SHARE) &&
                                              strcmp($4, "0") == 0) {
                                              LiC_setFailed();
                                              YYABORT;
                                          }
                                          LiC_setFormat2Encap(); LiC_addItems($2);
                                          LiC_setValType(LIC_VT_INT_SHARES); }
    | '[' normal_item ',' PERCENTAGE ']'
                                        { rule("encap_item:PERC");
                                          LiC_setFormat2Encap(); LiC_addItems($2);
                                          LiC_setValType(LIC_VT_PERC_SHARES); }
    ;

empty_encap_item: '[' ']'
    ;

normal_item: str_value                  { rule("normal_item:str_value"); }
    | num_value                         { rule("normal_item:num_value"); LiC_setValType(LIC_VT_NUMBER); }
    | rang_value                        { rule("normal_item:rang_value"); }
    | HOSTRESVAL                        { rule("normal_item:HOSTRESVAL"); }
    | GRPADMRS                          { rule("normal_item:GRPADMRS"); }
    | group_admin                       { rule("normal_item:group_admin"); }
    | PERCENTAGE                        { rule("normal_item:PERCENTAGE"); LiC_setValType(LIC_VT_PERCENT); }
    ;

str_value: NORMALWORD                   { rule("str_value:NORMALWORD"); }
    | EXCLWORD                          { rule("str_value:EXCLWORD"); }
    | ALL                               { rule("str_value:ALL"); }
    | ALLREMOTE                         { rule("str_value:ALLREMOTE"); }
    | OTHERS                            { rule("str_value:OTHERS"); }
    | RANGE                             { rule("str_value:RANGE"); }
    | STAR                              { rule("str_value:STAR"); }
    ;

num_value: INTVAL                       { rule("num_value:INTVAL"); }
    | FLOATVAL                          { rule("num_value:FLOATVAL"); }
    ;

rang: RANGE                             { rule("rang: RANGE"); }
    | INTVAL                            { rule("rang: INTVAL"); }
    | rang ',' rang                     { rule("rang: recursion"); }
    ;

rang_value: normal_item '[' rang ']'    { rule("rang_value"); }
    ;

group_admin: normal_item grp_admin_rights
                                        { rule("group_admin"); LiC_setValType(LIC_VT_ADMIN_RIGHTS); }
    ;

grp_admin_rights: '[' GRPADMRS ']'      { rule("grp_admin_rights:single_right"); }
    | '[' GRPADMRS ',' GRPADMRS ']'     { rule("grp_admin_rights:two_rights"); }
    ;

%%

void LiC_error(const char *msg)
{
    (void)msg;
    LiC_setFailed();
}

int LiC_parseValue(void)
{
    return LiC_parse();
}

// ---- Scanner -------------------------------------------------------------------

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordChar(char c)
{
    return isLetter(c) || isDigit(c) || (c != '\0' && strchr("*-./@\\_", c) != NULL);
}

size_t digitsAt(const char *p)
{
    size_t n = 0;
    while (isDigit(p[n]))
        n++;
    return n;
}

size_t keywordAt(const char *p, const char *word)
{
    size_t n = strlen(word);
    return strncmp(p, word, n) == 0 ? n : 0;
}

// 0, or a digit 1 to 9 followed by digits.
size_t intAt(const char *p)
{
    if (p[0] == '0')
        return 1;
    return p[0] >= '1' && p[0] <= '9' ? digitsAt(p) : 0;
}

size_t rangeAt(const char *p)
{
    size_t n = digitsAt(p);
    if (n == 0)
        return 0;
    while (p[n] == ' ' || p[n] == '\t')
        n++;
    if (p[n] != '-')
        return 0;
    n++;
    while (p[n] == ' ' || p[n] == '\t')
        n++;
    size_t d = digitsAt(p + n);
    return d == 0 ? 0 : n + d;
}

// An optionally signed decimal number with an optional exponent.
size_t numberAt(const char *p)
{
    size_t n = (p[0] == '+' || p[0] == '-') ? 1 : 0;
    size_t whole = digitsAt(p + n);
    n += whole;
    if (p[n] == '.' && (whole > 0 || isDigit(p[n + 1]))) {
        n++;
        n += digitsAt(p + n);
    } else if (whole == 0) {
        return 0;
    }
    if (p[n] == 'e' || p[n] == 'E') {
        size_t e = n + 1;
        if (p[e] == '+' || p[e] == '-')
            e++;
        size_t d = digitsAt(p + e);
        if (d > 0)
            n = e + d;
    }
    return n;
}

size_t hostResValAt(const char *p)
{
    size_t a = numberAt(p);
    if (a == 0 || p[a] != '/')
        return 0;
    size_t b = numberAt(p + a + 1);
    return b == 0 ? 0 : a + 1 + b;
}

size_t percentageAt(const char *p)
{
    size_t n = intAt(p);
    return n > 0 && p[n] == '%' ? n + 1 : 0;
}

size_t floatAt(const char *p)
{
    size_t n = digitsAt(p);
    if (p[n] != '.')
        return 0;
    n++;
    return n + digitsAt(p + n);
}

size_t wordRunAt(const char *p)
{
    size_t n = 0;
    while (isWordChar(p[n]))
        n++;
    return n;
}

size_t exclWordAt(const char *p)
{
    if ((p[0] != '!' && p[0] != '~') || !isWordChar(p[1]) || p[1] == '/' || p[1] == '@')
        return 0;
    return 1 + wordRunAt(p + 1);
}

size_t normalWordAt(const char *p)
{
    return p[0] == '/' || p[0] == '@' ? 0 : wordRunAt(p);
}

size_t singleAt(const char *p)
{
    return p[0] != '\0' && strchr("-!,()[]", p[0]) != NULL ? 1 : 0;
}

size_t grpAdmRightsAt(const char *p)
{
    size_t n = keywordAt(p, "full");
    return n > 0 ? n : keywordAt(p, "usershares");
}

struct TokenClass {
    int token;   // 0: the single character itself
    size_t (*match)(const char *);
    bool text;   // whether the parser gets a copy of the text
};

size_t othersAt(const char *p) { return keywordAt(p, "others"); }
size_t allAt(const char *p) { return keywordAt(p, "all"); }
size_t allRemoteAt(const char *p) { return keywordAt(p, "allremote"); }
size_t userSharesAt(const char *p) { return keywordAt(p, "USER_SHARES"); }
size_t starAt(const char *p) { return p[0] == '*' ? 1 : 0; }

const TokenClass tokenClasses[] = {
    {OTHERS, othersAt, true},         {ALL, allAt, true},
    {ALLREMOTE, allRemoteAt, true},   {USER_SHARES, userSharesAt, false},
    {GRPADMRS, grpAdmRightsAt, true}, {0, singleAt, false},
    {STAR, starAt, true},             {RANGE, rangeAt, true},
    {HOSTRESVAL, hostResValAt, true}, {PERCENTAGE, percentageAt, true},
    {INTVAL, intAt, true},            {FLOATVAL, floatAt, true},
    {EXCLWORD, exclWordAt, true},     {NORMALWORD, normalWordAt, true},
};

}  // namespace

int LiC_lex(void)
{
    const char *p = LiC_scanPosition();
    while (*p == ' ' || *p == '\t' || *p == '\n')
        p++;
    if (*p == '\0') {
        LiC_scanAdvance(p);
        return 0;
    }
    const TokenClass *best = NULL;
    size_t bestLen = 0;
    for (const TokenClass &c : tokenClasses) {
        size_t n = c.match(p);
        if (n > bestLen) {
            best = &c;
            bestLen = n;
        }
    }
    if (best == NULL) {
        LiC_setFailed();
        return 0;
    }
    LiC_scanAdvance(p + bestLen);
    if (best->token == 0)
        return (unsigned char)p[0];
    if (best->text) {
        char *copy = LiC_setValString(p, bestLen);
        if (copy == NULL)
            return 0;   // no memory: the value is refused
        LiC_lval.str = copy;
    }
    return best->token;
}
