// Internal helpers of base/intlib/misc shared with other files.
#ifndef INTLIB_MISC_H
#define INTLIB_MISC_H

#include "zo.h"

char *argvmsg_(int argc, char **argv);

// Password ciphers: the installation's keys and vectors, replaced at first
// use by the values of the settings file (owned by root, writable by root
// only, readable by every program that uses the ciphers) when it has them.
#define ZOR_CIPHER_KEY_FILE "/etc/zor.ciphers"
#define DES_KEY_LEN 8
#define AES_KEY_LEN 16
extern unsigned char cblock[DES_KEY_LEN];
extern unsigned char ablock[AES_KEY_LEN];      // key-string form, writable
extern unsigned char aesIv[AES_KEY_LEN];
extern unsigned char fixedAblock[AES_KEY_LEN]; // fixed-key form
extern unsigned char fixedIv[AES_KEY_LEN];
extern int enableAes;
extern struct config_param aesParams[];
// 0, or -1 with zoerrno when the settings file is there but unusable.
int loadCipherKeys_(void);
char *encryptByKey_(const char *keyString, const char *password);
char *decryptByKey_(const char *keyString, const char *text);

#endif
