// Test double of the preferred-mask parser: no list, or a failure on ask.
#include "conf_doubles.h"
#include "lib.host.h"

int double_ipMaskFails = 0;

int vyd_init_ip_mask_list(const char *text, struct ipMaskList **list)
{
    (void)text;
    *list = nullptr;
    return double_ipMaskFails ? -1 : 0;
}
