// Conditional configuration files: #define, #if, #elif, #else and #endif
// lines split a file into a tree of raw line blocks and condition nodes.
// The owner of the record decides which conditions hold; readers then walk
// the tree, taking at each condition node the branch its value selects.
#include "zo.h"
#include "lib.confmisc.h"
#include "lib.words.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

static const char getconfName[] = "zo_getconf";
static const int STACK_START = 5;
static const int MACRO_START = 5;

// ---- Node stacks ----

static confStack *initStack(void)
{
    confStack *s = (confStack *)calloc(1, sizeof(*s));
    if (s == NULL)
        return NULL;
    s->items = (confNode **)calloc(STACK_START, sizeof(confNode *));
    if (s->items == NULL) {
        free(s);
        return NULL;
    }
    // An empty stack has top -1, so the first push fills slot 0 and top + 1 is the number of nodes
    // held.
    s->top = -1;
    s->capacity = STACK_START;
    return s;
}

// Releases the array only. The stacked nodes are borrowed from the tree and are freed through its
// root.
static void freeStack(confStack *s)
{
    if (s == NULL)
        return;
    free(s->items);
    free(s);
}

// The array doubles when it is full: with capacity 5 and top 4, 4 + 1 >= 5 makes room for 10
// before the node goes into slot 5. When the growth fails, the stack keeps its old array and
// contents.
static int pushStack(confStack *s, confNode *node)
{
    if (s == NULL || node == NULL)
        return -1;
    if (s->top + 1 >= s->capacity) {
        confNode **items = (confNode **)realloc(s->items, sizeof(confNode *) * 2 * s->capacity);
        if (items == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "pushStack", "malloc");
            return -1;
        }
        s->items = items;
        s->capacity *= 2;
    }
    s->items[++s->top] = node;
    return 0;
}

static confNode *popStack(confStack *s)
{
    if (s == NULL || s->top < 0)
        return NULL;
    return s->items[s->top--];
}

// A missing stack and an empty one both give NULL. The parser takes that as no open #if, the
// reader as standing outside all branches.
static confNode *topStack(confStack *s)
{
    return s != NULL && s->top >= 0 ? s->items[s->top] : NULL;
}

// ---- Nodes ----

static confNode *newNode(void)
{
    // Zeroed memory is a valid node: state 0, no links, no lines and no condition. It can go to
    // freeNode at any point while it is being filled.
    return (confNode *)calloc(1, sizeof(confNode));
}

// Releases a node with its subtrees. The chain of following nodes is
// walked in a loop, so only nesting depth costs stack.
static void freeNode(confNode *node)
{
    while (node != NULL) {
        confNode *next = node->nextNode;
        // Both branches recurse. An #elif hangs in the else branch of the node before it, so a
        // long #elif chain counts as nesting here.
        freeNode(node->thenNode);
        freeNode(node->elseNode);
        free(node->cond);
        for (int i = 0; i < node->lineCount; i++)
            free(node->lines[i]);
        free(node->lines);
        free(node->fileName);
        free(node);
        node = next;
    }
}

// Links node into the first free slot of prev that prev's state allows;
// 0 when that slot is taken.
static int linkNode(confNode *prev, confNode *node)
{
    if (prev == NULL || node == NULL)
        return 0;
    confNode **slot;
    // For a condition node the parser uses state 0 while its first branch is filled, 1 once an
    // #elif or #else has begun the other branch, and 2 after #endif, when new nodes follow it. A
    // plain block has no branches, so its successor goes to nextNode whatever its state.
    if (prev->cond == NULL || prev->state == 2)
        slot = &prev->nextNode;
    else if (prev->state == 1)
        slot = prev->elseNode == NULL ? &prev->elseNode : &prev->nextNode;
    else
        slot = prev->thenNode == NULL ? &prev->thenNode
               : prev->elseNode == NULL ? &prev->elseNode : &prev->nextNode;
    if (*slot != NULL)
        return 0;
    *slot = node;
    return 1;
}

// ---- Parsing ----

static confStack *blockStack;   // the #if node of each open #if
// During a parse both stacks have the same depth: #if pushes onto both, #elif replaces the top
// entry of this one only, and #endif pops both.
static confStack *ptrStack;     // the latest #if or #elif node of each

// Two parallel arrays that live only as long as the parse. The nodes store the replaced text, so
// readers never need the macros.
struct macroTable {
    int count;
    int capacity;
    char **names;
    char **values;
};

static void noMemory(const char *call, size_t bytes)
{
    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", getconfName, call, (int)bytes);
    zoerrno = ZOE_NO_MEM;
}

static void freeMacros(macroTable *m)
{
    for (int i = 0; i < m->count; i++) {
        free(m->names[i]);
        free(m->values[i]);
    }
    free(m->names);
    free(m->values);
    *m = macroTable{};
}

// The value of the first macro of that name, or NULL.
static const char *macroValue(const macroTable *m, const char *name)
{
    for (int i = 0; i < m->count; i++)
        if (strcmp(m->names[i], name) == 0)
            return m->values[i];
    return NULL;
}

static int addMacro(macroTable *m, const char *name, const char *value)
{
    if (m->count == m->capacity) {
        int cap = m->capacity ? m->capacity * 2 : MACRO_START;
        size_t bytes = sizeof(char *) * (size_t)cap;
        char **names = (char **)realloc(m->names, bytes);
        // The grown array is stored at once, because realloc may have released the old one even if
        // growing the values then fails. The capacity rises only after both arrays have grown.
        if (names != NULL)
            m->names = names;
        char **values = names ? (char **)realloc(m->values, bytes) : NULL;
        if (values == NULL) {
            noMemory("realloc", bytes);
            return -1;
        }
        m->values = values;
        m->capacity = cap;
    }
    char *n = strdup(name), *v = strdup(value);
    if (n == NULL || v == NULL) {
        free(n);
        free(v);
        noMemory("malloc", strlen(name) + strlen(value) + 2);
        return -1;
    }
    m->names[m->count] = n;
    m->values[m->count++] = v;
    return 0;
}

static int addCond(condConf *conf, const char *cond)
{
    // Each condition is recorded once however many directives use it, so one value in the record
    // decides all of them.
    for (int i = 0; i < conf->condCount; i++)
        if (strcmp(conf->condNames[i], cond) == 0)
            return 0;
    // Both arrays and the copy are allocated before the record changes, so a failure leaves it
    // whole. The old strings move into the new array by pointer, which is why only the old arrays
    // are freed below, not their strings.
    int n = conf->condCount + 1;
    char **names = (char **)malloc(sizeof(char *) * (size_t)n);
    int *values = (int *)malloc(sizeof(int) * (size_t)n);
    char *copy = strdup(cond);
    if (names == NULL || values == NULL || copy == NULL) {
        free(names);
        free(values);
        free(copy);
        noMemory("malloc", sizeof(char *) * (size_t)n);
        return -1;
    }
    if (conf->condCount > 0) {
        memcpy(names, conf->condNames, sizeof(char *) * (size_t)conf->condCount);
        memcpy(values, conf->condValues, sizeof(int) * (size_t)conf->condCount);
    }
    names[n - 1] = copy;
    // A condition starts out false: until the owner of the record sets its value, readers take the
    // else branch.
    values[n - 1] = 0;
    free(conf->condNames);
    free(conf->condValues);
    conf->condNames = names;
    conf->condValues = values;
    conf->condCount = n;
    return 0;
}

// The argument of a directive: leading white space skipped, cut at the
// first '#', trailing white space removed (in place).
static char *directiveArg(char *text)
{
    static const char white[] = " \t\n\v\f\r";
    // The argument is everything up to the '#', inner blanks included: "  a b  # note" becomes "a
    // b". The line is cut in place, so the text after the '#' is lost to later code.
    text += strspn(text, white);
    char *hash = strchr(text, '#');
    if (hash != NULL)
        *hash = '\0';
    size_t n = strlen(text);
    while (n > 0 && strchr(white, text[n - 1]) != NULL)
        text[--n] = '\0';
    return text;
}

enum directive { DIR_NONE, DIR_DEFINE, DIR_IF, DIR_ELIF, DIR_ELSE, DIR_ENDIF };

static const struct {
    const char *name;
    directive kind;
} directives[] = {
    {"define", DIR_DEFINE}, {"if", DIR_IF}, {"elif", DIR_ELIF},
    {"else", DIR_ELSE}, {"endif", DIR_ENDIF},
};

// The directive a line starts with; rest is set past the directive word.
static directive lineDirective(char *line, char **rest)
{
    char *cur = line;
    char *word = getNextWord_(&cur);
    if (word == NULL || word[0] != '#')
        return DIR_NONE;
    // Directive words match in any letter case. A word that is not in the table, such as #note,
    // leaves the line an ordinary one: it is stored in the block, and a cooked read drops it later
    // at the '#'.
    for (const auto &d : directives)
        if (strcasecmp(word + 1, d.name) == 0) {
            *rest = cur;
            return d.kind;
        }
    return DIR_NONE;
}

// What one parse carries from line to line. cur is the node that the next one is linked to; since
// #else and #endif move it back to a condition node, it is not always the newest node.
struct parseState {
    condConf *conf;
    const char *fname;
    macroTable macros;
    confNode *root;
    confNode *cur;
};

// Puts node after the current one and makes it current.
static void placeNode(parseState *ps, confNode *node)
{
    if (ps->root == NULL)
        ps->root = node;
    else
        linkNode(ps->cur, node);
    ps->cur = node;
}

// A condition node for the argument of an #if or #elif; NULL after an
// error (logged).
static confNode *conditionNode(parseState *ps, char *rest, int lineNum, const char *which)
{
    char *arg = directiveArg(rest);
    if (*arg == '\0') {
        zo_syslog(LOG_ERR, "zo_getconf: %s(%d): %s.", ps->fname, lineNum, which);
        return NULL;
    }
    // A macro is replaced only when the whole argument equals its name, and only once. The result
    // is not looked up again.
    const char *value = macroValue(&ps->macros, arg);
    const char *cond = value != NULL ? value : arg;
    confNode *node = newNode();
    if (node == NULL || (node->cond = strdup(cond)) == NULL) {
        free(node);
        noMemory("malloc", sizeof(confNode));
        return NULL;
    }
    if (addCond(ps->conf, cond) < 0) {
        freeNode(node);
        return NULL;
    }
    return node;
}

// Handles one directive line; -1 ends the parse.
static int parseDirective(parseState *ps, directive kind, char *rest, int lineNum)
{
    const char *fname = ps->fname;
    if (kind == DIR_DEFINE) {
        char *name = getNextWord_(&rest);
        if (name == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): %s.", getconfName, fname, lineNum,
                      "Both macro and condition name expected after #define");
            return -1;
        }
        char nameCopy[4096];
        sstrncpy(nameCopy, name, sizeof(nameCopy));
        char *arg = directiveArg(rest);
        if (*arg == '\0') {
            zo_syslog(LOG_ERR, "zo_getconf: %s(%d): %s", fname, lineNum,
                      "Both macro and condition name expected after #define.");
            return -1;
        }
        // A value that names an earlier macro is replaced now: after "#define A x", "#define B A"
        // stores x for B. In the reverse order B keeps the text A. Defining a name a second time
        // has no effect, since the lookup finds the first entry.
        const char *value = macroValue(&ps->macros, arg);
        return addMacro(&ps->macros, nameCopy, value != NULL ? value : arg);
    }
    if (kind == DIR_IF) {
        confNode *node = conditionNode(ps, rest, lineNum, "Condition name expected after #if.");
        if (node == NULL)
            return -1;
        placeNode(ps, node);
        // blockStack keeps the node that #endif will close, ptrStack the node whose else branch a
        // following #elif or #else will fill. Until the first #elif they are the same node.
        return pushStack(blockStack, node) < 0 || pushStack(ptrStack, node) < 0 ? -1 : 0;
    }
    // Indexed by the directive enum, so the order must follow it. The first three entries stay
    // empty because #define and #if have returned before this point.
    static const char *const ifless[] = {"", "", "", "elif", "else", "endif"};
    if (topStack(blockStack) == NULL || topStack(ptrStack) == NULL) {
        zo_syslog(LOG_ERR, "zo_getconf: %s(%d): If-less %s.", fname, lineNum, ifless[kind]);
        return -1;
    }
    // A second #else, or an #elif after #else, would leave the lines that
    // follow the #endif with no place in the tree.
    if (kind != DIR_ENDIF && topStack(ptrStack)->state == 1) {
        zo_syslog(LOG_ERR, "zo_getconf: %s(%d): #%s after #else.", fname, lineNum, ifless[kind]);
        return -1;
    }
    if (kind == DIR_ELIF) {
        confNode *node = conditionNode(ps, rest, lineNum, "Condition name expected after #elif.");
        if (node == NULL)
            return -1;
        // The new condition becomes the else branch of the previous one and takes its place on
        // ptrStack. For #if A, #elif B, #else this gives A with B in its else branch, and B with
        // the last lines in its own. State 1 must be set before linkNode, which otherwise would
        // pick the then branch.
        confNode *prev = popStack(ptrStack);
        prev->state = 1;
        linkNode(prev, node);
        ps->cur = node;
        return pushStack(ptrStack, node);
    }
    if (kind == DIR_ELSE) {
        // No node is made for #else. The open condition becomes current again with state 1, so the
        // next block or #if lands in its else branch.
        confNode *prev = topStack(ptrStack);
        prev->state = 1;
        ps->cur = prev;
        return 0;
    }
    // Closes the #if itself, not its last #elif: the nodes after the #endif must follow the whole
    // chain. The #elif nodes hang below it and need no closing of their own.
    confNode *ifNode = popStack(blockStack);
    popStack(ptrStack);
    ifNode->state = 2;
    ps->cur = ifNode;
    return 0;
}

// Appends a copy of a raw line to a block; -1 when memory runs out.
static int addBlockLine(confNode *block, const char *line)
{
    size_t bytes = sizeof(char *) * (size_t)(block->lineCount + 1);
    // Room doubles at powers of two, so a long block costs linear time.
    int n = block->lineCount;
    // True for counts 0, 1, 2, 4, 8 and so on. At 4 lines the array grows to 8 slots, which serve
    // until the count reaches 8 and the test holds again.
    if ((n & (n - 1)) == 0) {
        size_t room = sizeof(char *) * (size_t)(n ? 2 * n : 1);
        char **lines = (char **)realloc(block->lines, room);
        if (lines == NULL) {
            noMemory("realloc", room);
            return -1;
        }
        block->lines = lines;
    }
    char *copy = strdup(line);
    if (copy == NULL) {
        noMemory("malloc", bytes);
        return -1;
    }
    block->lines[block->lineCount++] = copy;
    return 0;
}

// Used on success and failure alike. It leaves the node tree and the record alone, so the caller
// must still hand them on or free them.
static void endParse(parseState *ps, FILE *fp)
{
    freeMacros(&ps->macros);
    freeStack(blockStack);
    freeStack(ptrStack);
    blockStack = ptrStack = NULL;
    if (fp != NULL)
        fclose(fp);
}

// Returns a record that the caller releases with zo_freeconf, or NULL. A syntax error is logged
// but sets no zoerrno here, so the pointer tells success, not zoerrno. The parse stacks are
// static, so two parses must not overlap. An empty file is no error: it gives a record with no
// nodes.
struct condConf *zo_getconf(const char *fname)
{
    zoerrno = ZOE_NO_ERR;
    if (fname == NULL) {
        zo_syslog(LOG_ERR, "%s: %s.", getconfName, "Null filename");
        zoerrno = ZOE_NO_FILE;
        return NULL;
    }
    parseState ps = {};
    ps.fname = fname;
    ps.conf = (condConf *)calloc(1, sizeof(condConf));
    freeStack(blockStack);
    freeStack(ptrStack);
    blockStack = initStack();
    ptrStack = initStack();
    if (ps.conf == NULL || blockStack == NULL || ptrStack == NULL) {
        noMemory("malloc", sizeof(condConf));
        endParse(&ps, NULL);
        free(ps.conf);
        return NULL;
    }
    FILE *fp = fopen(fname, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: %s <%s>.", getconfName, "Can't open configuration file", fname);
        zoerrno = ZOE_NO_FILE;
        endParse(&ps, NULL);
        zo_freeconf(ps.conf);
        return NULL;
    }
    int lineNum = 0, failed = 0;
    confNode *block = NULL;     // the block being filled, if any
    for (char *line; !failed && (line = getNextLineD_(fp, &lineNum, 0)) != NULL;) {
        char *rest = NULL;
        directive kind = lineDirective(line, &rest);
        if (kind == DIR_NONE) {
            if (block == NULL) {
                if ((block = newNode()) == NULL) {
                    noMemory("malloc", sizeof(confNode));
                    failed = 1;
                    break;
                }
                // Only the first line's number is stored. Readers add the index within the block,
                // which works because a directive always ends the block.
                block->firstLine = lineNum;
                placeNode(&ps, block);
            }
            failed = addBlockLine(block, line) < 0;
            continue;
        }
        // The next ordinary line must start a new node, since the directive may have changed the
        // branch it belongs to.
        block = NULL;
        failed = parseDirective(&ps, kind, rest, lineNum) < 0;
    }
    if (!failed && topStack(blockStack) != NULL) {
        zo_syslog(LOG_ERR, "zo_getconf: %s(%d): %s endif.", fname, lineNum, "Missing");
        failed = 1;
    }
    confHandle *h = NULL;
    if (!failed) {
        // The handle is built only after a complete parse, so a record with a handle has a whole
        // tree.
        h = (confHandle *)calloc(1, sizeof(confHandle));
        if (h != NULL && ((h->fileName = strdup(fname)) == NULL ||
                          (h->nodeStack = initStack()) == NULL)) {
            free(h->fileName);
            free(h);
            h = NULL;
        }
        if (h == NULL) {
            noMemory("malloc", sizeof(confHandle));
            failed = 1;
        }
    }
    endParse(&ps, fp);
    if (failed) {
        // The tree is not attached to the record yet, so it is freed separately. zo_freeconf finds
        // no handle and releases only the conditions.
        freeNode(ps.root);
        zo_freeconf(ps.conf);
        return NULL;
    }
    h->rootNode = h->curNode = ps.root;
    h->lineIndex = 0;
    ps.conf->confhandle = h;
    return ps.conf;
}

// Frees the tree as well, so raw lines returned by the readers end with the record.
void zo_freeconf(struct condConf *conf)
{
    if (conf == NULL)
        return;
    confHandle *h = conf->confhandle;
    if (h != NULL) {
        freeNode(h->rootNode);
        free(h->fileName);
        freeStack(h->nodeStack);
        free(h);
    }
    for (int i = 0; i < conf->condCount; i++)
        free(conf->condNames[i]);
    free(conf->condNames);
    free(conf->condValues);
    free(conf);
}

// A condition that is not in the record counts as false, and any value other than 0 counts as
// true.
int checkCond(struct condConf *conf, const char *cond)
{
    if (conf == NULL || cond == NULL)
        return 0;
    for (int i = 0; i < conf->condCount; i++)
        if (strcmp(conf->condNames[i], cond) == 0)
            return conf->condValues[i] != 0;
    return 0;
}

// ---- Reading ----

// The next raw line of the branches that the conditions select, or NULL
// at the end of the tree; *lineNum receives its line in the file.
static char *readNextLine(condConf *conf, int *lineNum)
{
    confHandle *h = conf->confhandle;
    if (h == NULL)
        return NULL;
    for (;;) {
        confNode *node = h->curNode;
        if (node == NULL) {
            // The end of a branch: back to the condition node it belongs to.
            confNode *owner = topStack(h->nodeStack);
            if (owner == NULL)
                return NULL;
            h->curNode = owner;
            h->lineIndex = 0;
            continue;
        }
        if (node->cond != NULL) {
            // First visit: the node goes on the stack so that the end of the branch leads back to
            // it, and state 3 marks it as entered. With A false in #if A, #else, #endif, the walk
            // enters the else block, meets its NULL end, returns to A and goes on to nextNode. An
            // empty branch returns at once. The value is read here, so a later change affects only
            // conditions not yet entered.
            if (node->state != 3 && pushStack(h->nodeStack, node) == 0) {
                node->state = 3;
                h->curNode = checkCond(conf, node->cond) ? node->thenNode : node->elseNode;
            } else {
                // Either the branch is finished, or the push failed. In the second case the node
                // is not on the stack, so nothing may be popped, and both branches are passed
                // over.
                if (node->state == 3)
                    popStack(h->nodeStack);
                // Clearing the mark lets a later walk enter the node again. The parser's states
                // are lost too, but only linkNode and the parser need them.
                node->state &= ~3;
                h->curNode = node->nextNode;
            }
            h->lineIndex = 0;
            continue;
        }
        if (h->lineIndex < node->lineCount) {
            // With firstLine 12, the third line of the block (index 2) reports 14.
            if (lineNum != NULL)
                *lineNum = node->firstLine + h->lineIndex;
            return node->lines[h->lineIndex++];
        }
        h->curNode = node->nextNode;
        h->lineIndex = 0;
    }
}

// The range covers tab, newline, vertical tab, form feed and carriage return, whatever the locale.
// The unsigned argument keeps bytes above 127 from turning negative.
static int isWhiteChar(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The last cooked line. One buffer serves all records, and each read with a record frees it, so
// callers must copy text they want to keep.
static char *cooked;

char *getNextLineC_conf(struct condConf *conf, int *lineNum, int confMode)
{
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (conf == NULL)
        return NULL;
    free(cooked);
    cooked = NULL;
    if (!confMode) {
        // Raw mode returns the tree's own string, not a copy: a caller that changes it changes
        // what later walks see.
        for (char *raw; (raw = readNextLine(conf, lineNum)) != NULL;)
            if (raw[0] != '\0')
                return raw;
        return NULL;
    }
    size_t built = 0;
    for (char *raw; (raw = readNextLine(conf, lineNum)) != NULL;) {
        size_t len = strlen(raw);
        char *copy = (char *)malloc(len + 1);
        if (copy == NULL)
            return NULL;
        size_t n = 0;
        int continued = 0;
        // A '#' ends the text, so a backslash at the end of a comment does not continue the line.
        for (const char *p = raw; *p && *p != '#'; p++) {
            unsigned char c = (unsigned char)*p;
            if (c == '\\') {
                if (p[1] == '\0') {
                    continued = 1;
                    break;
                }
                if (isWhiteChar((unsigned char)p[1])) {
                    p++;
                    continue;
                }
                copy[n++] = '\\';
            } else if (isWhiteChar(c)) {
                copy[n++] = ' ';
            } else if (isSHIFT_JIS(p) && p[1] != '\0') {
                // Both bytes are copied together because the second byte of a Shift_JIS character
                // can have the code of a backslash. The test for '\0' keeps p from stepping over
                // the end of the string.
                copy[n++] = *p++;
                copy[n++] = *p;
            } else {
                copy[n++] = (char)c;
            }
        }
        // Blanks before a continuation are kept, since they separate the joined words: "a \"
        // followed by "b" gives "a b".
        if (!continued)
            while (n > 0 && copy[n - 1] == ' ')
                n--;
        copy[n] = '\0';
        // Blank and comment lines are skipped only while nothing has been built. After a continued
        // line with text, such a line ends the joined one.
        if (built == 0 && n == 0 && !continued) {
            free(copy);
            continue;
        }
        if (cooked == NULL) {
            cooked = copy;
        } else {
            // The piece comes from the next raw line the conditions select, even one in another
            // block. The new size is both lengths plus the terminator, and copying n + 1 bytes
            // brings the terminator along. *lineNum is left at the last line joined.
            char *joined = (char *)realloc(cooked, built + n + 1);
            if (joined == NULL) {
                free(copy);
                return cooked;
            }
            cooked = joined;
            memcpy(cooked + built, copy, n + 1);
            free(copy);
        }
        built += n;
        if (!continued)
            return cooked;
    }
    free(cooked);
    cooked = NULL;
    return NULL;
}

char *getNextLine_conf(struct condConf *conf, int confMode)
{
    static int lineNum;
    return getNextLineC_conf(conf, &lineNum, confMode);
}

// The file name messages print for the lines being read.
static const char *readingFile(condConf *conf)
{
    confHandle *h = conf->confhandle;
    if (h == NULL)
        return "";
    // zo_getconf sets no file name on its nodes, so for its records the name in the handle is
    // printed.
    if (h->curNode != NULL && h->curNode->fileName != NULL)
        return h->curNode->fileName;
    return h->fileName ? h->fileName : "";
}

// The result points just past the keyword inside the cooked line, so the next read invalidates it.
// Lines that start with another word are logged and skipped until a Begin line or the end of the
// tree.
char *getBeginLine_conf(struct condConf *conf, int *lineNum)
{
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (conf == NULL)
        return NULL;
    for (char *line; (line = getNextLineC_conf(conf, lineNum, 1)) != NULL;) {
        char *cur = line;
        char *word = getNextWord_(&cur);
        if (word != NULL && strcasecmp(word, "Begin") == 0)
            return cur;
        zo_syslog(LOG_ERR, "Line %d file %s <%s%s> is incorrect, expect 'Begin' keyword, ignored.",
                  *lineNum, readingFile(conf), word ? word : "", cur);
    }
    return NULL;
}

// Packs the record and the line counter into the single pointer that the line callback receives.
struct condLines {
    condConf *conf;
    int *lineNum;
};

static char *nextCondLine(void *arg)
{
    condLines *c = (condLines *)arg;
    return getNextLineC_conf(c->conf, c->lineNum, 1);
}

void doSkipSection_conf(struct condConf *conf, int *lineNum, const char *fname,
                        const char *sectionName)
{
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (conf == NULL)
        return;
    // Skipping reads through the same cooked reader, so conditions inside the section still select
    // its lines and the record's position moves on. src lives in this call's frame, so the pointer
    // to it must not outlast the call.
    condLines src = {conf, lineNum};
    skipSectionLines_(nextCondLine, &src, lineNum, fname, sectionName, "doSkipSection_conf");
}
