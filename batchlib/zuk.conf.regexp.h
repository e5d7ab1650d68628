// Internal text helper of the host-name pattern converter.
#ifndef ZUK_CONF_REGEXP_H
#define ZUK_CONF_REGEXP_H

// A new copy of text with every occurrence of pattern replaced.
char *replaceStringCopy_(const char *text, const char *pattern, const char *replacement);

#endif
