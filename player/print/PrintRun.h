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
// Pages of job onto printer, only those of a chosen page range; false when
// the job cannot print, nothing of it lies in the range, or the printer fails.
// A PDF file is written whole or not at all (the previous one stays).
bool RunPrintJob(TPrintJob& job, QPrinter& printer);
// The whole request: the dialog (offering a PDF file where no printer is set
// up), the job, 29101 on failure. printer null: the program's shared printer.
// True when the job went out or the user cancelled.
bool PrintWithDialog(TPrintJob& job, QPrinter* printer, QWidget* owner, const std::string& caption);
void RegisterPrintStrings();
