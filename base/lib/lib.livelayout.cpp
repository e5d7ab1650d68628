// Live reconfiguration value layout: a value keeps its shape when members
// are added or it is replaced: as many members per line as most of its
// lines hold, continuation lines indented like its last line, one blank
// between members. Ranges run from a begin token up to, not including, end.
#include "lib.liveconf.h"
#include "lib.liveedit.h"

#include <stdlib.h>
#include <string.h>

#include <map>

// A tab adds this fixed width wherever it starts; the sum is not rounded to tab stops.
#define TAB_COLUMNS 8

// The subList test must come before strcmp, because the data of such an entry is a list header and
// not a string.
static bool isText(const itemInfoEntry *t, int kind, const char *text)
{
    return t->kind == kind && !t->subList && t->data != NULL && strcmp((const char *)t->data, text) == 0;
}

// Returns 0 for a missing range or one without a line feed, so a one-line value sets no limit, and
// -1 when memory runs out.
int LiC_calcPopularNumber(itemInfoEntry *begin, itemInfoEntry *end)
{
    if (begin == NULL || end == NULL)
        return 0;
    int lineFeeds = 0;
    for (itemInfoEntry *t = begin; t != end; t = t->forw)
        if (t->kind == LIC_TOK_LF)
            lineFeeds++;
    if (lineFeeds == 0)
        return 0;
    // N line feeds split the range into N + 1 lines. The zeroed counters let lines without values
    // be left out of the vote below.
    int *perLine = (int *)calloc((size_t)lineFeeds + 1, sizeof(int));
    if (perLine == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_calcPopularNumber", "calloc");
        return -1;
    }
    int line = 0;
    for (itemInfoEntry *t = begin; t != end; t = t->forw) {
        if (t->kind == LIC_TOK_LF)
            line++;
        else if (isValueToken_(t))
            perLine[line]++;
    }
    // How many lines hold each count; the most frequent count wins, the
    // larger one on a tie.
    std::map<int, int> lines;
    for (int i = 0; i <= lineFeeds; i++)
        if (perLine[i] > 0)
            lines[perLine[i]]++;
    free(perLine);
    int best = 0, bestLines = 0;
    // The map yields counts in ascending order, so >= lets a later, larger count take a tie: lines
    // holding 3, 3 and 2 members give 3, lines holding 2 and 3 also give 3.
    for (const auto &[count, many] : lines)
        if (many >= bestLines) {
            best = count;
            bestLines = many;
        }
    return best;
}

// Gives the indent width of the last line in columns, or 0 if the range has no line feed to
// measure from.
int LiC_calcStartPoint(itemInfoEntry *begin, itemInfoEntry *end)
{
    if (begin == NULL || end == NULL || begin == end)
        return 0;
    itemInfoEntry *lf = NULL;
    // begin is tested at the bottom of the loop so that the begin token itself is still examined.
    for (itemInfoEntry *t = end->back;; t = t->back) {
        if (t->kind == LIC_TOK_LF) {
            lf = t;
            break;
        }
        // The bracket opens on the last line, so that line is no continuation line to copy an
        // indent from.
        if (isText(t, LIC_TOK_BRACKET, "("))
            return 0;
        if (t == begin)
            break;
    }
    if (lf == NULL)
        return 0;
    int columns = 0;
    // Adds up what stands before the first value or bracket: a tab and a blank token of two spaces
    // give 8 + 2 = 10.
    for (itemInfoEntry *t = lf->forw; t != end; t = t->forw) {
        if (isValueToken_(t) || t->kind == LIC_TOK_BRACKET)
            break;
        if (t->kind == LIC_TOK_TAB)
            columns += TAB_COLUMNS;
        else if (t->subList)
            columns += LiC_getMultiValueLen((listHeader *)t->data);
        else if (t->data != NULL)
            columns += (int)strlen((const char *)t->data);
    }
    return columns;
}

// Each step inserts behind the token the previous one returned, giving blank, backslash, line
// feed, indent. The last token is returned so that the caller can put a member right behind it;
// NULL means failure, and tokens already inserted stay in the list.
itemInfoEntry *LiC_insertLineBreakAndSpacesAfterEntry(listHeader *list, itemInfoEntry *tok, int spaces)
{
    if (list == NULL || tok == NULL)
        return NULL;
    itemInfoEntry *t = insertTokenAfter_(list, tok, LIC_TOK_BLANK, " ");
    if (t != NULL)
        t = insertTokenAfter_(list, t, LIC_TOK_CONT, "\\");
    if (t != NULL)
        t = insertTokenAfter_(list, t, LIC_TOK_LF, "\n");
    if (t != NULL && spaces > 0) {
        char *indent = (char *)malloc((size_t)spaces + 1);
        if (indent == NULL)
            return NULL;
        memset(indent, ' ', (size_t)spaces);
        indent[spaces] = '\0';
        t = insertTokenAfter_(list, t, LIC_TOK_BLANK, indent);
        free(indent);
    }
    if (t == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_insertLineBreakAndSpacesAfterEntry", "calloc");
    return t;
}

// Links member in behind the last value of the range, on the same line or a new one. On -1 the
// member has not been linked into the list.
int LiC_insertMemberByAdjustment(listHeader *list, itemInfoEntry *begin, itemInfoEntry *end, int popular,
                                 int start, itemInfoEntry *member)
{
    if (list == NULL || member == NULL)
        return -1;
    // Without begin, the passed end is ignored and the list's last token serves as end, so it
    // stays outside the range.
    if (begin == NULL) {
        begin = LIC_LIST_FIRST(list);
        end = (itemInfoEntry *)list->back;
    }
    if (end == NULL)
        end = LIC_LIST_END(list);
    itemInfoEntry *last = NULL;
    int counted = 0;
    bool passedBracket = false;
    if (begin != end) {
        for (itemInfoEntry *t = end->back;; t = t->back) {
            if (t == LIC_LIST_END(list))
                break;
            // Going backwards, the first bracket is the closing one and is stepped over. The
            // second ends the search and, if no value was seen, becomes the anchor, so a member
            // goes inside an empty pair.
            if (t->kind == LIC_TOK_BRACKET) {
                if (!passedBracket) {
                    passedBracket = true;
                } else {
                    if (last == NULL)
                        last = t;
                    break;
                }
            } else if (isValueToken_(t)) {
                if (last == NULL)
                    last = t;
                counted++;
            } else if (t->kind == LIC_TOK_LF && last != NULL) {
                // Line feeds behind the last value are skipped; the first one before it ends the
                // count, so counted covers the last line only.
                break;
            }
            if (t == begin)
                break;
        }
    }
    if (last == NULL) {
        listInsertEntryAfter(list, (listEntry *)begin, (listEntry *)member);
        return 0;
    }
    itemInfoEntry *pred;
    // With popular 3, a last line of two members takes the new one after a blank, while a line of
    // three starts a new line indented by start.
    if (popular == 0 || counted < popular)
        pred = insertTokenAfter_(list, last, LIC_TOK_BLANK, " ");
    else
        pred = LiC_insertLineBreakAndSpacesAfterEntry(list, last, start);
    if (pred == NULL)
        return -1;
    listInsertEntryAfter(list, (listEntry *)pred, (listEntry *)member);
    return 0;
}

// Separates values that touch and, if popular is positive, breaks the line after that many
// members. It edits the list in place, so a failure can leave it partly adjusted.
int LiC_adjustItemInfoList(listHeader *list, itemInfoEntry *begin, itemInfoEntry *end, int popular,
                           int start)
{
    if (list == NULL && begin == NULL)
        return -1;
    if (begin == NULL) {
        begin = LIC_LIST_FIRST(list);
        end = (itemInfoEntry *)list->back;
    }
    if (list == NULL || begin == LIC_LIST_END(list))
        return list == NULL ? -1 : 0;
    if (end == NULL)
        end = LIC_LIST_END(list);
    itemInfoEntry *head = LIC_LIST_END(list);
    int count = 0;
    for (itemInfoEntry *t = begin; t != end && t != head; t = t->forw) {
        itemInfoEntry *next = t->forw;
        if (!isValueToken_(t))
            continue;
        bool nextValue = next != head && isValueToken_(next);
        if (nextValue) {
            bool sameShape = t->subList == next->subList;
            itemInfoEntry *prev = t->back, *after = next->forw;
            // Matches word, bracket list, word, bracket list with nothing between them: the blank
            // belongs after the first list, not between a word and its own list.
            bool pairs = t->subList && prev != head && isValueToken_(prev) && !prev->subList &&
                         !next->subList && after != head && isValueToken_(after) && after->subList;
            if (sameShape || pairs) {
                if (insertTokenAfter_(list, t, LIC_TOK_BLANK, " ") == NULL)
                    return -1;
                // The inserted blank is now the neighbour, so this token ends its member and is
                // counted below.
                next = t->forw;
                nextValue = false;
            }
        }
        if (popular <= 0 || nextValue)
            continue;   // a word and the bracket joined to it count once
        if (++count < popular || next == end)
            continue;
        // The line is full: drop what separates it from the next member.
        itemInfoEntry *u = t->forw;
        // Tokens of whatever kind go until the next value. u moves on before its old entry is
        // unlinked and freed, and t itself stays, so the outer loop can continue from it.
        while (u != end && u != head && !isValueToken_(u)) {
            itemInfoEntry *gone = u;
            u = u->forw;
            listRemoveEntry(list, (listEntry *)gone);
            LiC_freeItemInfoEntry(gone);
        }
        // No member follows, so a break here would leave an empty continuation line.
        if (u == end || u == head)
            return 0;
        if (LiC_insertLineBreakAndSpacesAfterEntry(list, t, start) == NULL)
            return -1;
        count = 0;
    }
    return 0;
}
