// Outline font files found through fontconfig: one lookup for the window
// layer's text and the print of the synthetic cheques.
#pragma once

#include <string>

namespace fonts {

struct FaceQuery {
  std::string family;     // the family asked for; empty: the fallback alone
  std::string fallback;   // a family tried after it; empty: none
  bool bold = false;
  bool italic = false;
  bool monospace = false; // prefer fixed-pitch faces
};

struct FaceFile {
  std::string path;
  int index = 0;          // face index within the file
};

// The scalable face file fontconfig matches best for the query. False when
// fontconfig finds none at all (it substitutes freely otherwise: the face
// found need not be of the family asked for).
bool Find(const FaceQuery& query, FaceFile* out);

}  // namespace fonts
