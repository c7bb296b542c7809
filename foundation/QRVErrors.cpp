/*
 * Builds the application's errors. Table codes get a fixed English text under kSCBErrorDomain,
 * free texts get code 0 in the same domain, and store failures carry their SCBStoreErrorCode under
 * kSCBStoreErrorDomain.
 */
#include "foundation/QRVErrors.h"

core::Error qrv_Error(int type) {
    // This is the text for any code the switch does not name, such as 1 or 42. The code itself is
    // still kept in the error.
    const char* text = "Non categorized error occured";
    switch (type) {
    case QRVErrorTypeNoInternetConnection:
        text = "No internet connection";
        break;
    case QRVErrorTypeFileNotFound:
        text = "File not found";
        break;
    case QRVErrorTypeDownloadCannotBeCompleted:
        text = "Download cannot be completed";
        break;
    case QRVErrorTypeCannotBeSaved:
        text = "Cannot be saved";
        break;
    case QRVErrorTypeNotEnoughEmptySpace:
        text = "Not enough empty space";
        break;
    case QRVErrorTypeCannotBeUpdated:
        text = "Cannot be updated";
        break;
    case QRVErrorTypeCannotBeUploaded:
        text = "Cannot be uploaded";
        break;
    case QRVErrorTypeCannotBeCreated:
        text = "Cannot be created";
        break;
    case QRVErrorTypeCannotGetData:
        text = "Cannot get data";
        break;
    // -1 has its own text, distinct from the fallback text that unlisted codes receive.
    case QRVErrorTypeUnknown:
        text = "Unknown error occured";
        break;
    default:
        break;
    }
    return core::Error(kSCBErrorDomain, type, text);
}

core::Error errorFromText(std::string text) {
    return core::Error(kSCBErrorDomain, 0, std::move(text));
}

core::Error storeError(SCBStoreErrorCode code, std::string description) {
    // The enum's value becomes the error code unchanged, so TooLarge gives 18.
    return core::Error(kSCBStoreErrorDomain, static_cast<int>(code), std::move(description));
}
