// AES-128 primitives and modes of the password ciphers.
#ifndef CRYPTO_AES_H
#define CRYPTO_AES_H

#include <stddef.h>
#include <stdint.h>

#define AES_MAX_RK 64
#define AES_MODE_ECB 0
#define AES_MODE_CBC 1
#define AES_MODE_OFB 2

typedef struct {
    uint32_t erk[AES_MAX_RK];   // encryption round keys
    uint32_t drk[AES_MAX_RK];   // decryption round keys
    int nr;                     // number of rounds
    unsigned char iv[16];       // chaining block
    unsigned char mode;
} aes_context;

int aes_set_key(aes_context *ctx, const unsigned char *key, int keybits);
void aes_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);
void aes_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);
int aes_mode_set_key(aes_context *ctx, const unsigned char *key, int keybits, unsigned char mode,
                     const unsigned char iv[16]);
void aes_mode_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);
void aes_mode_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16]);
int aes_cbc_encrypt(const unsigned char *in, size_t len, unsigned char **out, size_t *outLen,
                    const unsigned char key[16]);
int aes_cbc_decrypt(const unsigned char *in, size_t len, unsigned char **out, size_t *outLen,
                    const unsigned char key[16]);

#endif
