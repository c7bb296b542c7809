#pragma once
// The application's error objects: one domain, a code and a fixed English text meant for a person.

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

// The error of that code with its table text; any code outside the table keeps its number and reads
// "Non categorized error occured".
core::Error qrv_Error(int type);
// Code 0 with the text exactly as given.
core::Error errorFromText(std::string text);
