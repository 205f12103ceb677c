// Document reporting: the document-information file "quorapi.txt" and the
// monitoring library.
#pragma once
#include "recognition/iqa/iqa_results.h"

// Appends the line (cut to 510 characters) and a newline to the info file,
// opening it (and trimming it) when it is not open; "EXIT" closes it and
// writes nothing. Answers 1 when the line was written, else 0.
int funcWriteInfoFile(const char* line);
// The info file's full name: "quorapi.txt" in the temporary directory.
void funcInfoFilePath(char* out, unsigned size);

// Writes the start record and starts the monitoring library: 0 started,
// 1 not enabled, 2 it could not be loaded or accepted.
int KivelInit();
// Shuts the monitoring library down and closes the info file: 0.
int KivelExit();
// Reports a failed document (-212 never): 0. codeLine may be NULL.
int KivelReportError(int status, const char* codeLine);
// Reports a scanned document: results are the quality values of its front
// (NULL counts as all 0), quality and threshold the caller's own; the
// texts may be NULL. 0.
int KivelReportDocument(const IQAResults* results, int quality, int threshold, const char* ocrLine,
                        const char* ocrConfidences, const char* micrLine, const char* finalLine);
// "Data %s--%s--%s" to the API log.
void funcLogWriteData(const char* a, const char* b, const char* c);

// The version of ".\zo2viv.dll" from its "FileVersion" text, as
// n x 100 + d; 0 when the file is missing or holds none.
int funcGetZO2VivVersion();
