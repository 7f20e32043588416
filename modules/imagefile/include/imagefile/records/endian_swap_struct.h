#pragma once
// Turns a packed record into the other byte order, in place, along its field-descriptor table.

#include <imagefile/records/field_descriptor.h>

// Exchanges the two bytes at p.
void SwapShort(unsigned char* p);
// Reverses the four bytes at p.
void SwapLong(unsigned char* p);

// Result of EndianSwapStruct when the buffer ends before the table does.
inline constexpr int ENDIAN_SWAP_SHORT_BUFFER = 8;

// Walks the table from offset 0 without alignment: 2-, 4- and 8-byte elements are reversed, 1-byte and text
// fields passed over, type 0 and unknown codes neither swap nor advance. Returns 0 when the whole table was
// walked, ENDIAN_SWAP_SHORT_BUFFER when the length ran out first: at an entry starting at or past the
// length, or at an element that would end past it (that element is left as it was). Swapping twice gives
// the record back.
int EndianSwapStruct(unsigned char* buffer, unsigned long length, const SI_STRUCT_METADATA_T* table);
