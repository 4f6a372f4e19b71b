#pragma once
// Running a print job: the system's print dialog (skipped while the output
// goes to a file), the page loop, and the messages when there is no printer
// or the job fails.
#include <string>

class QPrinter;
class QWidget;
class TPrintJob;

enum : int { IDS_JOB_PRINT_FAILED = 29101 };

// Shows the print dialog unless the output file is set, with the job's page
// range (none when the job gives none); false on Cancel.
bool ShowPrintDialog(QPrinter& printer, QWidget* owner, const TPrintJob& job);
// Why a job failed when its PDF file was the cause: the file's native path
// and the system's error (0 when the file was not the cause).
struct TPrintFailure {
    std::string file;
    int error = 0;
};
// Pages of job onto printer, only those of a chosen page range; false when
// the job cannot print, nothing of it lies in the range, or the printer fails.
// A PDF file is written whole or not at all (the previous one stays).
bool RunPrintJob(TPrintJob& job, QPrinter& printer, TPrintFailure* failure = nullptr);
// The box's text for a failed print: 29101, then the file and the cause
// when the file was the cause.
std::string PrintFailureText(const std::string& text, const TPrintFailure& failure);
// The whole request: the dialog (offering a PDF file where no printer is set
// up), the job, 29101 on failure (with the file and the cause). printer null: the program's shared printer.
// True when the job went out or the user cancelled.
bool PrintWithDialog(TPrintJob& job, QPrinter* printer, QWidget* owner, const std::string& caption);
void RegisterPrintStrings();
