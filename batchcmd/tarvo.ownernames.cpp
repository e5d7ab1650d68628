// The kept OS names of a listing's users (see tarvo.ownernames.h): a
// conversion asks the system's user data base, which costs more than the
// row it serves; a user is converted once and then found by the first two
// bytes of the name.
#include "tarvo.ownernames.h"

#include <string.h>

#include "lib.misc.h"
#include "lib.id.h"

ownerNames_ tableOwners_;

const userSlot *searchedOSUserName_(const char *zorName, unsigned key)
{
    for (int i = 0; i < tableOwners_.used; i++)
        if (sameOwnerText_(tableOwners_.slots[i].name, zorName)) {
            tableOwners_.slotByStart[key] = (unsigned char)(i + 1);
            return &tableOwners_.slots[i];
        }
    return NULL;
}

const char *keptOSUserText_(const char *zorName, size_t *length)
{
    const userSlot *kept = keptOSUserName_(zorName);
    if (kept == NULL)
        return NULL;
    *length = kept->textLength;
    return kept->text;
}

int tableOSUserName(const char *zorName, char *buf, size_t size)
{
    bool fits = zorName != NULL && buf != NULL && size >= userSlot::TEXT;
    const userSlot *kept = fits ? keptOSUserName_(zorName) : NULL;
    if (kept != NULL) {
        copyShortRun_(buf, kept->text, kept->textLength + 1);
        return 0;
    }
    int rc = getOSUserName_(zorName, buf, size);
    if (rc != 0 || !fits || strnlen(zorName, userSlot::TEXT) >= userSlot::TEXT)
        return rc;
    size_t textLength = strnlen(buf, userSlot::TEXT);
    if (textLength >= userSlot::TEXT)
        return rc;
    ownerNames_ &o = tableOwners_;
    o.slotByStart[ownerKey_(zorName)] = (unsigned char)(o.next + 1);
    userSlot &slot = o.slots[o.next];
    o.next = (o.next + 1) % ownerNames_::SLOTS;
    if (o.used < ownerNames_::SLOTS)
        o.used++;
    memcpy(slot.name, zorName, strlen(zorName) + 1);
    memcpy(slot.text, buf, textLength + 1);
    slot.textLength = textLength;
    memset(slot.column, ' ', sizeof slot.column);
    memcpy(slot.column, buf, textLength < 7 ? textLength : 7);
    return rc;
}
