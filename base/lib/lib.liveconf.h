// Live reconfiguration engine: the in-memory line model of the configuration
// files a hosting daemon edits, its tokens, the engine's process-wide state
// and the functions the engine's sources share. Internal to the base library.
#ifndef LIB_LIVECONF_H
#define LIB_LIVECONF_H

#include <stdio.h>
#include <sys/stat.h>

#include <vector>

#include "zo.h"

#define LIC_NAME_BUF_LEN 4352      /* keys, names and paths */
#define LIC_ITEM_KEY_SLACK 68      /* id + section + slack must fit a name buffer */
#define LIC_ITEM_TABLE_SLOTS 10949
#define LIC_PERSIST_MSG_LEN 4096
#define LIC_COPY_BLOCK 16384
#define LIC_OUTOFTIME_NAME "#NO_NAME_OUTOFTIME"

/* Line kinds of a lineEntry. */
enum {
    LIC_LINE_COMMENT = 0,
    LIC_LINE_EMPTY = 1,
    LIC_LINE_SECTION = 2,
    LIC_LINE_BEGIN = 3,
    LIC_LINE_TITLE = 4,
    LIC_LINE_ITEM = 5,
    LIC_LINE_END = 6,
    LIC_LINE_OUTOFTIME = 7      /* only while reading; stored as a comment */
};

/* Token kinds of an itemInfoEntry. */
enum {
    LIC_TOK_NONE = 0,
    LIC_TOK_BLANK = 1,
    LIC_TOK_TAB = 2,
    LIC_TOK_CONT = 3,
    LIC_TOK_COMMENT = 4,
    LIC_TOK_BRACKET = 5,
    LIC_TOK_LF = 6,
    LIC_TOK_EQUAL = 8,
    LIC_TOK_WORD = 9,
    LIC_TOK_KEY = 10,
    LIC_TOK_VALUE = 11
};

/* Section formats. */
#define LIC_FMT_HORIZONTAL 'H'
#define LIC_FMT_VERTICAL 'V'
#define LIC_FMT_TITLE 'T'

/* One token of an item or title line. When subList is 1, data is a
 * listHeader * of nested tokens (a bracketed value), else its text: the
 * text given when the token was made lives in the token's own block, and
 * so does the title the tokenizer gives it (one block a token, carved from
 * the token pool while a file is read); any text or title set later is a
 * heap string. Give a text up with LiC_releaseTokenText_ and move it to
 * another token with LiC_takeTokenText_, likewise a title with
 * LiC_releaseTokenTitle_ and LiC_takeTokenTitle_; never free() them, nor
 * the token: LiC_freeItemInfoEntry releases it. */
typedef struct itemInfoEntry {
    struct itemInfoEntry *forw;
    struct itemInfoEntry *back;
    char *title;
    void *data;
    unsigned titleAt;             /* where in the block a title made with the token sits; 0 none */
    signed char kind;             /* LIC_TOK_*; narrow, as a model holds millions of tokens */
    unsigned char subList;
    unsigned char pooled;         /* 1: the block belongs to the token pool, not to malloc */
} itemInfoEntry;

/* One logical line, or one section (kind 2: data is a section *), or one
 * item (kind 5: data is the item key); otherwise data is the text with its
 * line feeds. */
typedef struct lineEntry {
    struct lineEntry *forw;
    struct lineEntry *back;
    int kind;
    void *data;
} lineEntry;

typedef struct section {
    char *name;
    char format;                  /* 'H', 'V'; 'T' while the title is tokenized */
    listHeader *titleList;        /* itemInfoEntry; vertical sections */
    listHeader *lineList;         /* lineEntry in file order */
    int itemCount;
    int titleCount;
    listHeader *fileLineList;     /* the lineList of the file holding it */
    lineEntry *sectionLine;       /* the kind-2 entry in the file list */
} section;

/* The data of an item-table entry. */
typedef struct item {
    section *sect;
    lineEntry *line;              /* its kind-5 entry in the section list */
    listHeader *itemInfoList;     /* itemInfoEntry */
} item;

/* One configuration file, registered by the host. */
typedef struct fileLineListEntry {
    listEntry *forw;
    listEntry *back;
    int fileId;
    listHeader *lineList;
    int timeBased;
} fileLineListEntry;

/* One object type, allocated by the host; the engine frees it. */
typedef struct operationEntry {
    listEntry *forw;
    listEntry *back;
    int objectType;
    char *sectionName;
    int fileId;
    char *fileName;
} operationEntry;

/* A raw logical line while a file is read. */
typedef struct orgLine {
    struct orgLine *forw;
    struct orgLine *back;
    char *text;
    int flag;                     /* 1 read under conditions that hold */
    int kind;
} orgLine;

typedef struct confMappingFile {
    hTab itemTable;               /* item key -> item * */
    listHeader *listOfLineList;   /* fileLineListEntry */
    listHeader *listOfOperationTable; /* operationEntry */
} confMappingFile;

/* Control sum of one file the engine depends on (key: its full path). */
typedef struct confControlSum {
    char *fileName;
    struct stat status;
    int backedUp;
    int inWorkingDir;
} confControlSum;

#define LIC_LIST_FIRST(list) ((itemInfoEntry *)(list)->forw)
#define LIC_LIST_END(list) ((itemInfoEntry *)(void *)(list))

typedef void (*LiC_chUserFn)(void);
typedef char *(*LiC_whichFileFn)(const char *fileName);
typedef void (*LiC_getNameFn)(const char *sectionName, int newStart, char *nameBuf);
typedef int (*LiC_attrCmpFn)(const char *a, const char *b);

/* Token lists are circular with their listHeader as the end mark: walk
 * them with LIC_LIST_FIRST/LIC_LIST_END and never read the head as a token.
 * Engine state. Every global below is defined in lib.liveconf.cpp; the
 * history function, result set, caller, effective time and history version
 * belong to the history source, the compare list's entries to the lookups. */
extern int Lic_flagCaller;                 /* 0 unset, 1 vorn, 2 kvd */
extern char *LiC_Psis_confWorkingDir;
extern int LiC_Psis_enablePersist;         /* 1 at start */
extern int LiC_Psis_persistFailFlag;
extern char LiC_Psis_persistFailMsg[LIC_PERSIST_MSG_LEN];
extern int LiC_Psis_persistCheckMode;
extern int LiC_Psis_enableThread;
extern int LiC_Psis_newStart;
extern int forceCreateFlag;
extern int needCreateFlag;
extern int LiC_Psis_writeFailed;
extern LiC_chUserFn LiC_Psis_chToManagerUser;
extern LiC_chUserFn LiC_Psis_chToBatchUser;
extern LiC_whichFileFn LiC_Psis_whichFileReading;
extern LiC_getNameFn LiC_Psis_getName4LimitV;
extern confMappingFile *LiC_Psis_confMappingFile;
extern hTab *LiC_ConfCheckSum;             /* path -> confControlSum * */
extern listHeader *attrCmpFuncList;
extern int LiC_OnlyParenthesesValue;

/* 1 when the LC2_LIVECONF log class is on. */
int LiC_debugOn_(void);
/* The host's identity switches; no-ops when none is registered. */
void LiC_toManager_(void);
void LiC_toBatch_(void);

/* Line model (lib.liveconf.cpp). */
int LiC_registerLineList(int fileId, listHeader *lineList);
int LiC_registerOperation(operationEntry *op);
fileLineListEntry *LiC_getFileLineListEntry(int fileId);
listHeader *LiC_getFileLineList(int fileId);
hTab *LiC_getItemTable(void);
void LiC_setTimebaseFlag(int fileId);
int LiC_getTimebaseFlag(int fileId);
void LiC_trimCommentsInConds(struct condConf *conf);
int LiC_readFileByConf(int fileId, struct condConf *conf, struct confNode *node, int flag);
int LiC_checkCond(struct condConf *conf, const char *cond);
int LiC_lineListenerFunc(int fileId, const char *line, int flag);
int LiC_slashCheck(const char *line);
int LiC_lineTypeCheck(const char *text);
lineEntry *LiC_createCommentsEntry(const char *text);
lineEntry *LiC_createEmptyEntry(const char *text);
lineEntry *LiC_createSectionLineEntry(const char *text, int kind);
int LiC_putLineEntry(listHeader *list, int kind, const char *text);
int LiC_putSectionEntry(fileLineListEntry *file, int kind, listHeader *rawLines);
lineEntry *LiC_createSectionEntry(listHeader *rawLines, fileLineListEntry *file);
int LiC_createSectionTitleList(const char *text, section *sect);
lineEntry *LiC_createItemEntry(const char *text, int kind, section *sect, listHeader *rawLines,
                               int fileId);
item *LiC_createItemElementV(const char *text, lineEntry *line, section *sect, char *nameBuf);
item *LiC_createItemElementH(const char *text, lineEntry *line, section *sect, char *nameBuf,
                             listHeader *rawLines);
char *LiC_putItemToTable(const char *name, const char *sectionName, item *it, int fileId);
void LiC_freeLineEntry(lineEntry *entry);
void LiC_freeCommentsEntry(lineEntry *entry);
void LiC_freeEmptyEntry(lineEntry *entry);
void LiC_freeSectionEntry(lineEntry *entry);
void LiC_freeItemInTable(item *it);
void LiC_freeItemTable(void);
void LiC_freeItemInfoEntry(itemInfoEntry *tok);
void LiC_freeFileLineEntry(fileLineListEntry *entry);
void LiC_freeOperationEntry(operationEntry *entry);
void LiC_freeOrgLineList(orgLine *raw);
/* Stores a section or logical line left open at the end of a file into
 * that file as comment lines; the reader then starts afresh. */
void LiC_flushReader_(void);

/* Tokenizer and value lists (lib.livetoken.cpp). */
int LiC_getCharType(const char *text, int pos, int *len, char format);
int LiC_fillListWithOneItem(char *text, listHeader *list, section *sect, int subListMode,
                            char *nameBuf);
const char *LiC_getTitleName(listHeader *titleList, int index);
itemInfoEntry *LiC_putTempItemEntry(int kind, const char *text, listHeader *list);
/* The token made with len bytes of text (not ended by a NUL) at its back of
 * list (none when list is NULL); NULL when out of memory. */
itemInfoEntry *LiC_putTokenText_(int kind, const char *text, size_t len, listHeader *list);
/* The same with title (NULL for none) as the token's title. */
itemInfoEntry *LiC_putTitledToken_(int kind, const char *text, size_t len, const char *title,
                                   listHeader *list);
/* Frees the token's text or nested list; data is NULL and subList 0 after. */
void LiC_releaseTokenText_(itemInfoEntry *tok);
/* The token's text as a heap string for another token to own, data NULL
 * after; NULL when it has none or out of memory. A nested list is not a
 * text: only a token with subList 0 is taken from. */
char *LiC_takeTokenText_(itemInfoEntry *tok);
/* The same for the token's title. */
void LiC_releaseTokenTitle_(itemInfoEntry *tok);
char *LiC_takeTokenTitle_(itemInfoEntry *tok);
/* Frees what the token holds outside its block, leaving the token as it is. */
void LiC_freeTokenHeld_(itemInfoEntry *tok);
/* Blocks carved front to back and given back all at once: what is carved
 * from a pool is never handed to free(). */
struct livePool_;
/* Room for bytes, aligned for any record of the model; NULL out of memory. */
void *LiC_carve_(livePool_ *pool, size_t bytes);
void LiC_releasePool_(livePool_ *pool);
struct livePool_ {
    std::vector<char *> blocks;
    char *next = NULL;
    size_t left = 0;
    livePool_() = default;
    livePool_(const livePool_ &) = delete;
    livePool_ &operator=(const livePool_ &) = delete;
    ~livePool_() { LiC_releasePool_(this); }
};
/* While on, the tokens and token lists made for a section being read come
 * from the token pool: a model of many thousand rows is then carved from a
 * few large blocks and released by giving those back, instead of asking the
 * allocator to sort out every token on its own. A pooled token or list is
 * released with LiC_freeItemInfoEntry or LiC_freeItemInfoList_ as any
 * other (its block stays with the pool); the pool goes with the model. */
void LiC_poolTokens_(bool on);
/* An empty token list named name; pooled while the pool is on. */
listHeader *LiC_newTokenList_(const char *name);
/* Gives the pool's blocks back: no pooled token or list may be left. */
void LiC_releaseTokenPool_(void);
char *LiC_getStringFromItemInfoList(listHeader *list);
int LiC_getMultiValueLen(listHeader *list);
char *LiC_trim(char *text);
int LiC_needBracket(const char *value);
listHeader *LiC_createBracketValue(section *sect, char *value);
/* list: the token list holding existing, so that its neighbours can be
 * told from the list's head; NULL skips the neighbour test. */
int LiC_itemInfoEntryCmp(const char *keyWord, itemInfoEntry *existing, itemInfoEntry *added,
                         listHeader *list);
int LiC_itemInfoListCmp(listHeader *a, listHeader *b);
int LiC_attrDataCmp(const char *keyWord, const char *a, const char *b);
LiC_attrCmpFn LiC_getAttrCmpFunc(const char *keyWord);
int LiC_defaultAttrCmpFunc(const char *a, const char *b);
listHeader *LiC_getAttrCmpFuncList(void);
/* Destroys a token list with its tokens. */
void LiC_freeItemInfoList_(listHeader *list);

/* Value layout (lib.livelayout.cpp). */
int LiC_calcPopularNumber(itemInfoEntry *begin, itemInfoEntry *end);
int LiC_calcStartPoint(itemInfoEntry *begin, itemInfoEntry *end);
int LiC_insertMemberByAdjustment(listHeader *list, itemInfoEntry *begin, itemInfoEntry *end,
                                 int popular, int start, itemInfoEntry *member);
itemInfoEntry *LiC_insertLineBreakAndSpacesAfterEntry(listHeader *list, itemInfoEntry *tok,
                                                      int spaces);
int LiC_adjustItemInfoList(listHeader *list, itemInfoEntry *begin, itemInfoEntry *end,
                           int popular, int start);

/* Output, working files and backups (lib.livefile.cpp). */
int LiC_dumpWorkingFile(operationEntry *op);
int LiC_dumpFile(const char *path, listHeader *lineList);
int LiC_backUpConfFile(const char *fileName);
int LiC_copyFile(const char *src, const char *dst);
int LiC_isFileExist(const char *path);
int LiC_isFileWritable(const char *path);
int LiC_isDirWritable(const char *dir);
int LiC_mkDir(const char *path);
int LiC_chkCrtAPathDir(const char *path);
void LiC_displayLineEntry(lineEntry *entry, FILE *fp);
void LiC_displayCommentsEntry(lineEntry *entry, FILE *fp);
void LiC_displayEmptyEntry(lineEntry *entry, FILE *fp);
void LiC_displaySectionEntry(lineEntry *entry, FILE *fp);
void LiC_displayItemEntry(lineEntry *entry, FILE *fp);
void LiC_displayCommonEntry(lineEntry *entry, FILE *fp);
void LiC_displaySection(section *sect, FILE *fp);
void LiC_displayItemInfoList(itemInfoEntry *tok, FILE *fp);
void LiC_displayFileLineList(int fileId);
void LiC_displayItemTable(hTab *table);

/* Set-up and persistence state (defined with the engine set-up). */
void LiC_setPersistFail(int code, const char *file);
int LiC_isPersistDisabled(void);

/* Lookups used by the model (defined with the item lookups). */
operationEntry *LiC_getObjectConf(int objectType);
int LiC_getObjectType(const char *sectionName);
char *LiC_getStringFromItemInfoEntry(itemInfoEntry *first, itemInfoEntry *end);
char *LiC_trimBracket(char *text, int *len);

/* Section release (defined with the new items and sections). */
void LiC_freeSection(section *sect);

/* Control sums (defined with the control sums). */
confControlSum *LiC_CreateAConfControlSum(const char *path, const char *fileName, int fromDump);

// The blanks inside a line of a configuration file: space, tab,
// backspace and form feed.
inline bool isLineBlank_(char c)
{
    return c == ' ' || c == '\t' || c == '\b' || c == '\f';
}

#endif
