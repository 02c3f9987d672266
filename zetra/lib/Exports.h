// The packer of libzetra.so, for programs that load it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Packs `length` bytes of `source` into `target`, which must hold ceil(17 * length / 16) + 3 bytes.
// Bits of `flags`: 1 back-references, 2 runs, 4 a full literal part waits for a ninth byte (-1: all).
// Returns the packed length; 0 for length 0 or less.
int pack(const unsigned char* source, unsigned char* target, int length, int flags);

// Unpacks `length` packed bytes into `target` of 65,536 bytes and returns the bytes written.
// Decoding stops, keeping what was written, where a stream would pass the end of the target or copy
// from before its start; nothing is written past the 65,536 bytes.
int upack(const unsigned char* source, unsigned char* target, int length);

#ifdef __cplusplus
}
#endif
