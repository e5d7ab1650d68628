/*
 * Checks the readers that cut words, delimited tokens, quoted strings and bracketed values out of
 * a text. They take the address of a text pointer and move it past what they read, so successive
 * calls continue where the last one stopped, and null means that nothing more was found. Some also
 * set zoerrno, which tells the end of the text from a syntax error. Results are compared before
 * the next call on the same reader, as later calls may reuse its buffer.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "zo.h"
#include "lib.words.h"
#include "test_support.h"

namespace {

typedef char *(*wordFn)(char **);

// Every word a reader yields over the text, in order.
std::vector<std::string> allWords(wordFn fn, const char *text)
{
    std::vector<std::string> out;
    // The readers want a pointer to writable text, so the constant input is copied first. The copy
    // must live as long as p walks over it.
    std::string copy(text);
    char *p = copy.data();
    for (char *w; (w = fn(&p)) != nullptr;)
        out.push_back(w);
    return out;
}

typedef std::vector<std::string> Words;

} // namespace

TEST(WordReaders, Separators)
{
    EXPECT_EQ(allWords(getNextWord_, " a\tbb\r\n c\v\fd "), (Words{"a", "bb", "c", "d"}));
    // Bytes above 0x7F are word characters, so 0xA0 does not separate.
    EXPECT_EQ(allWords(getNextWord_, "x\xa0y \xe9"), (Words{"x\xa0y", "\xe9"}));
    // Inside brackets a blank neither ends the word nor stays in it, so [b c] gives [bc]. An
    // unclosed bracket has this effect to the end of the text, while a stray ] is an ordinary
    // character.
    EXPECT_EQ(allWords(getNextWord2_, "a [b c] d"), (Words{"a", "[bc]", "d"}));
    EXPECT_EQ(allWords(getNextWord2_, "a[1 2]b [x] y ]z"), (Words{"a[12]b", "[x]", "y", "]z"}));
    EXPECT_EQ(allWords(getNextWord2_, "h[1 2 3"), (Words{"h[123"}));
    EXPECT_EQ(allWords(getNextWord_, ""), Words{});
    EXPECT_EQ(allWords(getNextWord_, "   "), Words{});

    char text[] = "x,y";
    char *p = text;
    // This reader also stops at a comma or an opening bracket and leaves the pointer on it. The
    // next call then yields null without moving, so the caller has to step over the character
    // itself.
    EXPECT_STREQ(getNextWord1_(&p), "x");
    EXPECT_EQ(getNextWord1_(&p), nullptr);
    EXPECT_EQ(p, text + 1);
    char brackets[] = "  ab[1]";
    p = brackets;
    EXPECT_STREQ(getNextWord1_(&p), "ab");
    EXPECT_EQ(*p, '[');

    char lead[] = "  a b";
    p = lead;
    EXPECT_STREQ(getNextWordNoStrip_(&p), "  a");
    EXPECT_STREQ(getNextWordNoStrip_(&p), " b");
    EXPECT_EQ(getNextWordNoStrip_(&p), nullptr);

    char *nullText = nullptr;
    EXPECT_EQ(getNextWord_(&nullText), nullptr);
    EXPECT_EQ(getNextWord_(nullptr), nullptr);
}

TEST(WordReaders, LongWordsAreCut)
{
    std::string big(5000, 'w');
    char *p = big.data();
    char *w = getNextWord_(&p);
    ASSERT_NE(w, nullptr);
    // The cut leaves 4095 characters, and the other 905 of the 5000 come back as the next word, so
    // nothing is lost.
    EXPECT_EQ(strlen(w), 4095u);
    w = getNextWord_(&p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(strlen(w), 905u);
    EXPECT_EQ(getNextWord_(&p), nullptr);

    std::string huge(50000, 'v');
    p = huge.data();
    EXPECT_EQ(strlen(getNextWordSet(&p, ",")), 40959u);
    p = huge.data();
    // The second set reader has no such limit and returns the 50000 characters whole.
    EXPECT_EQ(strlen(getNextWordSet2(&p, ",")), 50000u);

    char buf[4];
    char text[] = "abcdef gh";
    p = text;
    // A buffer of 4 holds three characters and the terminator, so abcdef comes out as abc and def.
    EXPECT_STREQ(getNextWord_r(&p, buf, sizeof(buf)), "abc");
    EXPECT_STREQ(getNextWord_r(&p, buf, sizeof(buf)), "def");
    EXPECT_STREQ(getNextWord_r(&p, buf, sizeof(buf)), "gh");
    EXPECT_EQ(getNextWord_r(&p, nullptr, 4), nullptr);
    EXPECT_EQ(getNextWord_r(&p, buf, 0), nullptr);
    char br[] = "[a b c d e]";
    p = br;
    EXPECT_STREQ(getNextWord2_r(&p, buf, sizeof(buf)), "[ab");
}

// Words are copied several bytes per test of the room: every length of
// word against every room around those steps, each word cut to the room
// and the rest coming next.
TEST(WordReaders, CutAtEachRoom)
{
    for (size_t len = 1; len <= 10; len++) {
        // Starts at 2 because a size of 1 would make the step size - 1 in the expected list zero,
        // and that loop would not end.
        for (size_t size = 2; size <= 11; size++) {
            SCOPED_TRACE(testing::Message() << "length " << len << ", buffer " << size);
            std::string word;
            for (size_t i = 0; i < len; i++)
                word += (char)('a' + i);
            std::string text = " " + word + "\t" + word;
            char *p = text.data();
            char buf[12];
            Words got;
            for (char *w; (w = getNextWord_r(&p, buf, size)) != nullptr;)
                got.push_back(w);
            Words want;
            // The expected pieces are size - 1 long: length 5 with buffer 3 gives ab, cd, e. The
            // word occurs twice in the text, so a cut word must not disturb the start of the next.
            for (int twice = 0; twice < 2; twice++)
                for (size_t at = 0; at < len; at += size - 1)
                    want.push_back(word.substr(at, size - 1));
            EXPECT_EQ(got, want);
            EXPECT_EQ(p, text.data() + text.size());
        }
    }
}

TEST(WordReaders, Sets)
{
    char text[] = ",,a b,,c:";
    char *p = text;
    // Runs of delimiters count as one and leading ones are skipped, while a blank outside the set
    // belongs to the token.
    EXPECT_STREQ(getNextWordSet(&p, ",:"), "a b");
    EXPECT_STREQ(getNextWordSet2(&p, ",:"), "c");
    EXPECT_EQ(getNextWordSet2(&p, ",:"), nullptr);
    EXPECT_EQ(charInSet(':', ",:"), 1);
    EXPECT_EQ(charInSet('a', ",:"), 0);
    // The text comes first and the set second; one shared character is enough for 1.
    EXPECT_EQ(setInStr("a=b", "=%"), 1);
    EXPECT_EQ(setInStr("ab", "=%"), 0);
}

TEST(StringTokens, QuotedAndPlain)
{
    char text[] = "  abc \"d e\"'f' \"\" rest";
    char *p = text;
    EXPECT_STREQ(getNextStr_(&p, "\"'"), "abc");
    EXPECT_STREQ(getNextStr_(&p, "\"'"), "d e");
    EXPECT_STREQ(getNextStr_(&p, "'"), "f");
    zoerrno = 0;
    // An empty or blank quoted string gives null with ZOE_BAD_STRING, whereas running out of text
    // gives null with zoerrno at 0. Callers need the code to tell them apart.
    EXPECT_EQ(getNextStr_(&p, "\"'"), nullptr);  // empty quoted string
    EXPECT_EQ(zoerrno, ZOE_BAD_STRING);

    // The set's order picks the closing character: '"' is searched first.
    char mixed[] = "'a\"b' c\"";
    p = mixed;
    EXPECT_STREQ(getNextStr_(&p, "\"'"), "a");
    char blanks[] = "\"   \"";
    p = blanks;
    zoerrno = 0;
    EXPECT_EQ(getNextStr_(&p, "\""), nullptr);
    EXPECT_EQ(zoerrno, ZOE_BAD_STRING);
    char open[] = "\"abc";
    p = open;
    EXPECT_EQ(getNextStr_(&p, "\""), nullptr);
    char lead[] = "\"  x\"";
    p = lead;
    EXPECT_STREQ(getNextStr_(&p, "\""), "  x");
    char end[] = "   ";
    p = end;
    zoerrno = 0;
    EXPECT_EQ(getNextStr_(&p, "\""), nullptr);
    EXPECT_EQ(zoerrno, 0);
}

TEST(QuotedValues, ConfigurationValues)
{
    // Words between the quotes are joined by one space, and leading and trailing blanks go. The
    // closing quote must be followed by a blank or the end, so "a"b is a syntax error. An empty
    // pair gives an empty string, not the null of a blank text.
    struct Case { const char *text; const char *value; int err; const char *rest; } cases[] = {
        {"\"a b\" tail", "a b", 0, " tail"},
        {"\"a   b\"", "a b", 0, ""},
        {"\" a b\"", "a b", 0, ""},
        {"\"a b \"", "a b", 0, ""},
        {"plain more", "plain", 0, " more"},
        {"\"a\"b", nullptr, ZOE_CONF_SYNTAX, nullptr},
        {"\"a b\"c", nullptr, ZOE_CONF_SYNTAX, nullptr},
        {"\"a b", nullptr, ZOE_CONF_SYNTAX, nullptr},
        {"\"", nullptr, ZOE_CONF_SYNTAX, nullptr},
        {"\"\"", "", 0, ""},
        {"   ", nullptr, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string copy(c.text);
        char *p = copy.data();
        // Seeded with 99 so that the zeros in the table must have been written by the reader.
        zoerrno = 99;
        char *v = getNextValueQ_(&p, '"', '"');
        EXPECT_EQ(zoerrno, c.err);
        if (c.value == nullptr) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v, c.value);
        EXPECT_STREQ(p, c.rest);
    }
    char paren[] = "(x y z) after";
    char *p = paren;
    EXPECT_STREQ(getNextValueQ_(&p, '(', ')'), "x y z");
    EXPECT_STREQ(getNextWord_(&p), "after");

    std::string many;
    for (int i = 0; i < 2000; i++)
        many += i ? " w" : "(w";
    many += ")";
    p = many.data();
    char *v = getNextValueQ_(&p, '(', ')');
    ASSERT_NE(v, nullptr);
    // The 2000 letters are joined by 1999 spaces, which makes 3999.
    EXPECT_EQ(strlen(v), 2000u * 2 - 1);

    // The buffers a long value left: a short value after it keeps none of
    // its tail, and a word longer than anything before is not cut.
    char shortParen[] = "(a b) c";
    p = shortParen;
    EXPECT_STREQ(getNextValueQ_(&p, '(', ')'), "a b");
    EXPECT_STREQ(getNextValueQ_(&p, '(', ')'), "c");
    std::string longWord(9000, 'x');
    longWord += " y";
    p = longWord.data();
    v = getNextValueQ_(&p, '(', ')');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strlen(v), 9000u);
    EXPECT_STREQ(getNextValueQ_(&p, '(', ')'), "y");
}

TEST(QuotedValues, OtherReaders)
{
    char q2[] = "[ a b ] next";
    char *p = q2;
    // Unlike getNextValueQ_, this reader joins the words without a space. Unbracketed text still
    // yields its first word but also sets ZOE_BAD_STRING, so a non-null result does not mean there
    // was no error.
    EXPECT_STREQ(getNextValueQ2_(&p, '[', ']'), "ab");
    EXPECT_STREQ(p, " next");
    char bare[] = "ab cd";
    p = bare;
    zoerrno = 0;
    EXPECT_STREQ(getNextValueQ2_(&p, '[', ']'), "ab");
    EXPECT_EQ(zoerrno, ZOE_BAD_STRING);
    char unclosed[] = "[ab";
    p = unclosed;
    EXPECT_EQ(getNextValueQ2_(&p, '[', ']'), nullptr);
    EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
    char empty[] = "  ";
    p = empty;
    EXPECT_EQ(getNextValueQ2_(&p, '[', ']'), nullptr);
    // The previous call left ZOE_CONF_SYNTAX behind, so the reader itself has cleared it.
    EXPECT_EQ(zoerrno, 0);

    char ex[] = "(a(b)c)d";
    p = ex;
    // Nested pairs are counted, so the value ends at the parenthesis matching the first one, and
    // text may follow directly.
    EXPECT_STREQ(getNextValueQEx_(&p, '(', ')'), "a(b)c");
    char exJoin[] = "( f(x, y) ) z";
    p = exJoin;
    EXPECT_STREQ(getNextValueQEx_(&p, '(', ')'), "f(x, y)");
    EXPECT_STREQ(getNextWord_(&p), "z");
    char exOpen[] = "(a (b";
    p = exOpen;
    EXPECT_EQ(getNextValueQEx_(&p, '(', ')'), nullptr);
    EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);

    char lg[] = "(ab)cd";
    p = lg;
    EXPECT_STREQ(getNextValueQLong_(&p, '(', ')'), "ab");
    char lgJoin[] = "(cmd  -a\t(x) ) tail";
    p = lgJoin;
    // No nesting here: the first closing character ends the value, although another ( was opened
    // inside.
    EXPECT_STREQ(getNextValueQLong_(&p, '(', ')'), "cmd  -a\t(x");
    // Joined words keep their white space: the value is the text between.
    char lgAlone[] = "(a b )";
    p = lgAlone;
    EXPECT_STREQ(getNextValueQLong_(&p, '(', ')'), "a b ");
    char lgPlain[] = "word";
    p = lgPlain;
    EXPECT_STREQ(getNextValueQLong_(&p, '(', ')'), "word");
}

TEST(QuotedStrings, RoundTrip)
{
    char out[64];
    const char in[] = "x \"a\"\"b\" y";
    // The result counts the input up to and including the closing quote: two characters before the
    // quote and six for the quoted part make 8. A doubled quote inside stands for one.
    EXPECT_EQ(stripQStr(in, out), 8);
    EXPECT_STREQ(out, "a\"b");
    EXPECT_EQ(stripQStr("no quote", out), -1);
    EXPECT_EQ(stripQStr("\"open", out), -1);

    testsupport::TempDir dir;
    std::string path = dir.file("q");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    const char *texts[] = {"", "plain", "say \"hi\"", "\"\"\""};
    for (const char *t : texts)
        EXPECT_EQ(addQStr(fp, t), 0);
    EXPECT_EQ(addQStr(fp, nullptr), -1);
    fclose(fp);
    std::string written = testsupport::readFile(path);
    // Every string gets a leading space and enclosing quotes, and its own quotes are doubled, so
    // three quotes become eight. The refused null adds nothing.
    EXPECT_EQ(written, " \"\" \"plain\" \"say \"\"hi\"\"\" \"\"\"\"\"\"\"\"");
    const char *pos = written.c_str();
    for (const char *t : texts) {
        char back[64];
        int used = stripQStr(pos, back);
        ASSERT_GT(used, 0);
        EXPECT_STREQ(back, t);
        // Each call skips the space before its string, so adding the count used leads to the next
        // one.
        pos += used;
    }
}

TEST(BracketsAndSearch, Helpers)
{
    char *copy = stripBlanksBetweenBrackets("a b");
    EXPECT_STREQ(copy, "a b");
    free(copy);
    // Blanks go only inside brackets, and an unclosed bracket reaches to the end.
    EXPECT_STREQ(stripBlanksBetweenBrackets("h[1 - 3] x [a b"), "h[1-3] x [ab");
    EXPECT_EQ(stripBlanksBetweenBrackets(nullptr), nullptr);

    const char text[] = "aaaa";
    // Overlapping matches count, so the last aa in aaaa starts at offset 2.
    EXPECT_EQ(reverse_strstr(text, "aa"), text + 2);
    EXPECT_EQ(reverse_strstr(text, "b"), nullptr);
    const char s2[] = "abcab";
    EXPECT_EQ(reverse_strstr(s2, "ab"), s2 + 3);
}

TEST(ShiftJisScanning, TrailBytesAreText)
{
    // The mode is shared by the whole process, so it is saved here and put back at the end.
    int saved = use_SHIFT_JIS;
    char text[] = "(\x95\x5c b\\";
    char *p = text;
    vyd_set_shift_jis(0);
    // With the mode off, 0x5C is a plain backslash, the closing character given, and ends the
    // value after one byte.
    EXPECT_STREQ(getNextValueQ_(&p, '(', '\\'), "\x95");
    // 0x95 0x5C is one two-byte character: its trail byte closes nothing.
    vyd_set_shift_jis(1);
    p = text;
    EXPECT_STREQ(getNextValueQ_(&p, '(', '\\'), "\x95\x5c b");
    EXPECT_EQ(setInStr("\x95\x5c", "\\"), 0);
    use_SHIFT_JIS = saved;
}
