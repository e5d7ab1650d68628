// Test double of the one-time OS set-up: always ready.
int osInit_(void)
{
    return 0;
}
