// A magnetic character that a confident optical read disputes: the one
// statement of it that the combination rules share (the generic rules,
// the character walk and the position walks of the YD rules).
#pragma once
#include <string>

namespace verify {

// The optical character, read with confidence 3 or 4, and the magnetic
// one differ, each a character (neither blank nor reject nor the end of
// its line). One read is wrong there and nothing tells which: a magnetic
// character left standing could be a wrong character that no one
// downstream would see, so the rules hand out a reject in its place and
// count a verification event (DisputeEvent).
bool Disputes(char optical, char quality, char magnetic);
void DisputeEvent();

// For the walks along both lines at once (the generic rules, the
// character walk): a run of one to three disputed characters from O[i]
// and M[j] on, the first not explained by a character one line holds and
// the other lacks, between places where the lines agree: before it
// (blanks stepped over; or both lines at their start, start being where
// the walk began to compare them in M), and after it (blanks stepped
// over; the end of the optical line agrees with anything). Rejects on
// either side, up to two, are stepped over together with the other
// line's character. Answers the run's length, 0 when there is none.
int DisputedRun(const std::string& O, const std::string& Q, const std::string& M, long i, long j, long start);

}  // namespace verify
