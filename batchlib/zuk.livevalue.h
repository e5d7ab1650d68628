// State of one live-reconfiguration value check, shared by the value
// grammar (zuk.livegram.y) and the checks of zuk.livevalue.cpp.
#ifndef ZUK_LIVEVALUE_H
#define ZUK_LIVEVALUE_H

#include <stddef.h>

// Kinds of value a key may take, and what a value was found to hold.
enum {
    LIC_VT_USER_SHARES = 0x01,
    LIC_VT_SHARE_LIST = 0x02,
    LIC_VT_INT_SHARES = 0x04,
    LIC_VT_PERC_SHARES = 0x08,
    LIC_VT_NUMBER = 0x10,
    LIC_VT_PERCENT = 0x20,
    LIC_VT_ADMIN_RIGHTS = 0x40,
    LIC_VT_NO_ZERO_SHARE = 0x80,
    LIC_VT_PLAIN = 0x8000
};

// The parser over the current scanner input; its result is not used, only
// whether the check failed.
int LiC_parseValue(void);

// Scanner input: the current place in the value's copy.
const char *LiC_scanPosition(void);
void LiC_scanAdvance(const char *to);

// A copy of a token's text for the parser, kept until the check ends; none
// (the check failed, no memory) when it cannot be made.
char *LiC_setValString(const char *text, size_t len);
void LiC_freeParserMem(void);

void LiC_addItems(const char *name);
void LiC_freeItems(void);
void LiC_setFormat2Normal(void);
void LiC_setFormat2Encap(void);
void LiC_setValType(int bits);
int LiC_reqValType(void);
int LiC_syntaxDebug(void);
void LiC_setFailed(void);

// Rows of the user-group key list with rules of their own.
enum { UG_GROUP_MEMBER = 6, UG_USER_SHARES = 7, UG_GROUP_ADMIN = 8 };

#endif
