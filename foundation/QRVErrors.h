#pragma once
// Every error domain and code of the application layer, named here and nowhere else.
//
// "com.company" holds the errors a person reads: qrv_Error makes the table errors with their fixed
// English texts, errorFromText and SCBConstants::createErrorWithText make errors from a text.
//
// "scriblo.store" holds why a store of the user's files (projects, watermarks, the folders they
// live in) could not do what it was asked; the description names the item and what failed.

#include "platform/core/Error.h"

#include <string>

inline constexpr const char* kSCBErrorDomain = "com.company";

// QRVErrorType: the codes of qrv_Error with their fixed descriptions.
enum QRVErrorType : int {
    QRVErrorTypeNoInternetConnection = 0,
    QRVErrorTypeFileNotFound = 2,
    QRVErrorTypeDownloadCannotBeCompleted = 3,
    QRVErrorTypeCannotBeSaved = 4,
    QRVErrorTypeNotEnoughEmptySpace = 5,
    QRVErrorTypeCannotBeUpdated = 6,
    QRVErrorTypeCannotBeUploaded = 7,
    QRVErrorTypeCannotBeCreated = 8,
    QRVErrorTypeCannotGetData = 9,
    QRVErrorTypeUnknown = -1,
};

// The code of the error createErrorWithText makes from the offline text, by which it is recognised;
// every other text gives code 0.
inline constexpr int kSCBOfflineErrorCode = 100;

// The code of a stock-photo search that timed out (the transport's own time-out code).
inline constexpr int kSCBStockSearchTimedOutCode = -1001;

// The error of that code with its table text; any code outside the table keeps its number and reads
// "Non categorized error occured".
core::Error qrv_Error(int type);
// Code 0 with the text exactly as given.
core::Error errorFromText(std::string text);

inline constexpr const char* kSCBStoreErrorDomain = "scriblo.store";

enum class SCBStoreErrorCode : int {
    InvalidIdentifier = 1,    // a project id or watermark file id of another form
    NoArchive = 2,            // no project archive where one should be
    NotAProject = 3,          // an archive whose root is no project
    ProjectFolderMissing = 4, // the project was deleted before its save was written
    CannotRemove = 5,         // a file or folder that stays
    CannotCreateFolder = 6,
    NoPicture = 7,          // a picture to write that is not there
    NoProject = 8,          // no project was handed over
    NotAFolder = 9,         // a project's entry that is a symbolic link or a file
    CannotReadArchive = 10, // an archive that is there but cannot be read
    DamagedArchive = 11,    // an archive that cannot be decoded (also: a class nobody registered)
    CannotEncode = 12,      // a project or picture that cannot be encoded
    CannotWrite = 13,       // a write of a project's files that failed
    // The three failures of a duplication; their descriptions begin with the texts the home screen
    // knows: "Couldn't clone project", "Couldn't find cloned project", "Couldn't clone project data".
    CannotClone = 14,
    ClonedArchiveMissing = 15,
    ClonedDataDamaged = 16,
    CannotBeOpened = 17,     // a project that holds more than the editor opens (the open check's reason)
    TooLarge = 18,           // an archive larger than a project's may be
    CannotReadProjects = 19, // a projects folder that is there but cannot be read
};

core::Error storeError(SCBStoreErrorCode code, std::string description);
