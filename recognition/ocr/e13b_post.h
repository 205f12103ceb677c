// The E13B reader's last stages: the classified boxes of the box list
// filtered, sorted and merged, lined up, trimmed at both ends, half-read
// transit and amount fields completed, and the code line emitted.
#pragma once
#include <cstddef>
#include <cstdint>

// The optical text holds at most this many characters; its buffers and
// the confidences' hold one more (the terminator).
constexpr int kOCRMaxTextChars = 128;

// Keeps, in order, only the boxes of confidence 2 or more; their count.
int funcOCRDropWeakBoxes();

// Sorts the list by left edge and resolves overlapping neighbours: two
// boxes that overlap by more than the allowance compete, the loser is
// dropped, two blanks are joined or split. The allowance is 4 pixels, 6
// between two confident characters, 9 with hongKongRules ("MICR HongKong
// Rules", parameter 142) above 0. The new count.
int funcOCRSortAndMerge(int hongKongRules);

// Drops every blank, and every character whose rows overlap neither
// neighbour's unless it stands more than 60 pixels from the next
// character; the last box stays. The new count.
int funcOCRAlignmentFilter();

// Weak boxes in the first inch become blanks; rejects, blanks and weak
// characters (but ';') in the last half inch are removed. The new count.
int funcOCRTrimEnds();

// Gives a transit field (':' and nine digits) or an amount field (';' and
// ten digits) that has one symbol read its other one: a reject in its
// place becomes the symbol, or, at the end of the line, the symbol is
// appended when its place beside the last box holds ink. The new count.
int funcOCRCompleteFields();

// Writes the list as a code line: each box's character ('@' for one never
// read) and '0' + its confidence, and a reject of confidence '0' for
// every further 25 pixels of a gap wider than 25 pixels, at most
// maxChars characters, each string terminated (text and confidences must
// hold maxChars + 1 bytes). With positions, the right edge of the box
// behind each character goes to positions[k] and the entries up to
// positionCount past the line are zeroed. The number of characters.
int funcOCREmitLine(char* text, char* confidences, int maxChars, std::int32_t* positions, int positionCount);
