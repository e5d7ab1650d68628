// DES block primitives of the password ciphers.
#ifndef CRYPTO_DES_H
#define CRYPTO_DES_H

#include <stdint.h>

#define DES_ENCRYPT 1
#define DES_DECRYPT 0

extern uint32_t Kns[32];   // key schedule of the last my_deskey

void my_deskey(const unsigned char *key, int direction);
void my_descrypt(const unsigned char *in, unsigned char *out);

#endif
