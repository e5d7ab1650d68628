// Test double of the host naming's class-mask setter: remembers the mask.
int ns_logclass_seen = -1;

void ns_setLogClass(int mask)
{
    ns_logclass_seen = mask;
}
