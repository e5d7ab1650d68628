// Random bytes of the password ciphers.
#ifndef CRYPTO_RAND_H
#define CRYPTO_RAND_H

#include <stdint.h>

extern uint32_t randseed;
int randbytes(unsigned char *buf, int count);

#endif
