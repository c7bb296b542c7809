#pragma once
// CloudBackend is the client of the hosted backend over its REST interface: e-mail and password
// sign-in that gives a user with a token, and one-shot reads of a node of the realtime JSON
// database, optionally filtered to the children whose value at one key equals a given value.
//
//   sign-in  POST <authURL>[?key=<apiKey>] {"email", "password", "returnSecureToken": true}
//            -> {"localId", "email", "idToken", "expiresIn"}
//   read     GET <databaseURL>/<path>.json?auth=<idToken>[&orderBy="<key>"&equalTo=<JSON value>]
//            -> the node's JSON; "null" when it holds nothing
//
// Every handler runs on the main queue, after the call has returned. The user lives in memory for
// the run, until its token expires by core::Clock; the token and the password are never logged
// or stored. Addresses and the account come from configuration ("cloud.*"); with none the calls
// fail with kCloudErrorNotConfigured.

#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/net/Forward.h"
#include "platform/services/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct CloudUser {
    std::string uid;
    std::string email;
};

struct CloudBackendOptions {
    std::string authURL;     // the sign-in endpoint
    std::string databaseURL; // the database root
    std::string apiKey;      // sent as "key" with the sign-in; may be empty
    // A sign-in without an answer this long ends with kCloudErrorSignInTimedOut.
    double signInTimeout = 15;
    // Idle time-out of one read's transfer.
    double readTimeout = 60;

    // "cloud.authURL", "cloud.databaseURL", "cloud.apiKey".
    static CloudBackendOptions fromConfig();
};

// A node path, and optionally the filter orderBy(child) == value.
struct DatabaseQuery {
    std::string path;
    std::optional<std::string> orderByChild;
    core::Value equalTo;

    bool operator==(const DatabaseQuery&) const = default;
};

class CloudBackend {
public:
    using SignInCompletion =
        std::function<void(std::optional<CloudUser> user, std::optional<core::Error> error)>;
    // The node's value; the null value when the node holds nothing.
    using ValueHandler = std::function<void(const core::Value& value)>;
    using CancelHandler = std::function<void(const core::Error& error)>;

    // The application's client, made from configuration on first use.
    static CloudBackend& shared();

    explicit CloudBackend(CloudBackendOptions options);
    CloudBackend(CloudBackendOptions options, net::HttpClient& client);
    ~CloudBackend();
    CloudBackend(const CloudBackend&) = delete;
    CloudBackend& operator=(const CloudBackend&) = delete;

    std::optional<CloudUser> currentUser() const;
    void signIn(const std::string& email, const std::string& password, SignInCompletion completion);
    void signOut();

    // Reads the node once: either the value handler or the cancel handler runs, once, unless the
    // read's observers are removed first.
    void observeSingleEvent(const DatabaseQuery& query, ValueHandler value, CancelHandler cancel);
    // Ends every read of this query in flight; their handlers never run.
    void removeAllObservers(const DatabaseQuery& query);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace services
