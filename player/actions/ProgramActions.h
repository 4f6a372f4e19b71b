#pragma once
// Starting programs and documents, copying files and folders, unpacking ZIP
// archives: action codes 13, 14, 15, 16, 41 and 46.
#include <string>

#include "actions/ActionHost.h"

// Registers the codes with the executor and their texts.
void RegisterProgramActions();

// Starts program (Windows form, or a bare program name) with the arguments
// (Windows rules; null = none) in the program's folder; with wait, returns
// when it has ended. false when it could not be started (or the wait failed).
bool RunProgramAndWait(const char* program, const char* arguments, bool wait);
// Copies a file into a folder the user confirms; true when copied.
bool CopyFileWithDialog(TActionHost& host, const std::string& source, const std::string& defaultTarget);
// Copies a folder's files (and subfolders) into a folder the user confirms.
bool CopyFolderWithDialog(TActionHost& host, std::string& source, const std::string& defaultTarget,
                          bool withSubfolders, bool makeWritable);
// The first file of the path's name (any case) in its folder or below; path
// becomes it. false and path unchanged when there is none.
bool FindFileInFolderTree(std::string& path);
// When first is set and second empty: the words after first's first blank move to second.
void SplitAtFirstBlank(std::string& first, std::string& second);

// The codes themselves (the executor calls them through the registration).
void StartProgramOrDocument(TActionHost& host, const TActionStruct& action);  // 13
void CopyFileAction(TActionHost& host, const TActionStruct& action);          // 14
void UnzipAction(TActionHost& host, const TActionStruct& action);             // 15
void CopyFolderAction(TActionHost& host, const TActionStruct& action);        // 16
void OpenDocumentAction(TActionHost& host, const TActionStruct& action);      // 41
void ShellOpenOrPrintAction(TActionHost& host, const TActionStruct& action);  // 46
