// The OS names of the users a listing shows: a listing's jobs belong to few
// users, and each row asks for its owner's OS name. A few recent users are
// kept, each name with its OS name and the row's user column made of it.
#ifndef TARVO_OWNERNAMES_H
#define TARVO_OWNERNAMES_H

#include <stddef.h>

struct userSlot {
    static const size_t TEXT = 64;
    char name[TEXT];
    char text[TEXT];
    size_t textLength;
    char column[8];   // the text as the row's user column shows it, with its blank
};

// The kept users, and the slot last kept or found for a name by its first
// two bytes, plus one (0: none): a listing's users mostly differ there, and
// a row looks one slot up in place of a walk over the slots. A slot kept
// anew for another name leaves stale places, which the comparison turns
// down.
struct ownerNames_ {
    static const int SLOTS = 16;
    userSlot slots[SLOTS];
    int used, next;
    unsigned char slotByStart[256];
};
// The command's one listing at a time keeps one.
extern ownerNames_ tableOwners_;

// keptOSUserName_ when the slot of the name's start holds another name.
const userSlot *searchedOSUserName_(const char *zorName, unsigned key);

inline unsigned ownerKey_(const char *name)
{
    unsigned first = (unsigned char)name[0];
    return first == 0 ? 0 : (first * 31 + (unsigned char)name[1]) & 255;
}

inline bool sameOwnerText_(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// The kept slot of zorName, NULL when it is not kept. A kept name is
// shorter than userSlot::TEXT, so a longer zorName never matches one.
inline const userSlot *keptOSUserName_(const char *zorName)
{
    unsigned key = ownerKey_(zorName);
    int at = tableOwners_.slotByStart[key] - 1;
    if (at >= 0 && sameOwnerText_(tableOwners_.slots[at].name, zorName))
        return &tableOwners_.slots[at];
    return searchedOSUserName_(zorName, key);
}

// getOSUserName_ of a record's user, kept with its OS name; a longer name
// or one whose conversion fails is converted each time (a failure sets
// zoerrno).
int tableOSUserName(const char *zorName, char *buf, size_t size);
// The OS name kept for zorName by tableOSUserName and its length, NULL
// when none is kept.
const char *keptOSUserText_(const char *zorName, size_t *length);

#endif
