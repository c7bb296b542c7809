/*
 * Talks to a cloud sign-in endpoint and a JSON database over REST through HttpClient, keeping the
 * user, the token and the pending reads in one shared State. Network callbacks capture only a
 * weak_ptr to that State and move to the main thread with dispatchMain before they touch it, so
 * answers that arrive after the backend is gone are dropped. Each read is registered in
 * State::reads under an id and ends at most once, through deliver; removeAllObservers and the
 * destructor cancel its task instead. A sign-in is a separate attempt object that its HTTP
 * completion and a timeout timer race to finish, and finishSignIn lets only the first of them
 * through.
 */
#include "platform/services/CloudBackend.h"

#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/services/CloudError.h"

#include <algorithm>
#include <cstdint>

namespace services {

namespace {

// Database answers larger than this are refused.
constexpr std::size_t kMaximumAnswerSize = 16u << 20;
// A token is given up this long before the service says it expires.
constexpr double kTokenMargin = 60;

// Copies the response bytes into a string for the JSON parser, unchanged.
std::string text(const core::Data& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string withoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

// "Settings/DefaultImageSearch/US" -> "Settings/DefaultImageSearch/US" with each component encoded;
// none for "." or ".." components.
std::optional<std::string> encodedPath(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    // The loop runs while start <= size, so the text after the last '/' is handled too, and empty
    // components are dropped: "a//b c/" gives "/a/b%20c", and an empty path gives "".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(start, end - start);
        // Dot components are refused here because "." is an unreserved character and would pass
        // through percentEncodeUnreserved unchanged.
        if (component == "." || component == "..") return std::nullopt;
        if (!component.empty()) out += "/" + net::percentEncodeUnreserved(component);
        start = end + 1;
    }
    return out;
}

} // namespace

// An empty authURL or databaseURL from the configuration makes signIn or observeSingleEvent fail
// with kCloudErrorNotConfigured.
CloudBackendOptions CloudBackendOptions::fromConfig() {
    const auto& config = core::Config::shared();
    CloudBackendOptions options;
    options.authURL = config.string("cloud.authURL");
    options.databaseURL = config.string("cloud.databaseURL");
    options.apiKey = config.string("cloud.apiKey");
    return options;
}

struct CloudBackend::State {
    // A pending read. Its id links the HTTP completion back to this entry; task is filled in after
    // start returns, so that the read can be cancelled.
    struct Read {
        std::uint64_t id;
        DatabaseQuery query;
        net::HttpTaskPtr task;
        ValueHandler value;
        CancelHandler cancel;
    };
    // Shared by the HTTP completion and the timeout timer; done makes sure the completion runs
    // only once.
    struct SignIn {
        bool done = false;
        core::TimerPtr timer;
        net::HttpTaskPtr task;
        SignInCompletion completion;
    };

    CloudBackendOptions options;
    net::HttpClient* client;
    std::optional<CloudUser> user;
    std::string token;
    core::Date tokenExpiry;
    std::vector<Read> reads;
    std::uint64_t nextReadId = 0;

    // All three conditions must hold. Past tokenExpiry, which already has the margin taken off,
    // the user reads as signed out even though user is still set.
    bool signedIn() const { return user && !token.empty() && core::Clock::current().date() < tokenExpiry; }

    // Ends a read with its value or its error, unless its observers were removed.
    void deliver(std::uint64_t id, const core::Result<core::Value>& outcome) {
        auto it = std::find_if(reads.begin(), reads.end(), [id](const Read& read) { return read.id == id; });
        if (it == reads.end()) return;
        // The entry is moved out and erased before its handler runs, so a handler that starts or
        // removes reads cannot disturb this iterator, and a second delivery for the same id finds
        // nothing.
        Read read = std::move(*it);
        reads.erase(it);
        if (outcome) {
            if (read.value) read.value(*outcome);
        } else if (read.cancel) {
            read.cancel(outcome.error());
        }
    }

    static void finishSignIn(const std::shared_ptr<SignIn>& attempt, std::optional<CloudUser> user,
                             std::optional<core::Error> error) {
        if (attempt->done) return;
        attempt->done = true;
        // done is set before anything else, so a call made from inside the completion returns
        // early.
        if (attempt->timer) attempt->timer->invalidate();
        // The timer's block and the task's completion hold the attempt: let them go.
        attempt->timer.reset();
        attempt->task.reset();
        // The completion is moved out before it is called, so the attempt no longer holds it or
        // anything it captured.
        auto completion = std::move(attempt->completion);
        if (completion) completion(std::move(user), std::move(error));
    }
};

CloudBackend& CloudBackend::shared() {
    // Created on first use and never deleted, so its State stays alive for the whole run.
    static CloudBackend* backend = new CloudBackend(CloudBackendOptions::fromConfig());
    return *backend;
}

CloudBackend::CloudBackend(CloudBackendOptions options)
    : CloudBackend(std::move(options), net::HttpClient::shared()) {}

CloudBackend::CloudBackend(CloudBackendOptions options, net::HttpClient& client)
    : m_state(std::make_shared<State>()) {
    m_state->options = std::move(options);
    m_state->client = &client;
}

// Cancels the task of every pending read without calling any handler; completions that arrive
// later find the weak State expired once m_state is released.
CloudBackend::~CloudBackend() {
    for (auto& read : m_state->reads)
        if (read.task) read.task->cancel();
}

std::optional<CloudUser> CloudBackend::currentUser() const {
    return m_state->signedIn() ? m_state->user : std::nullopt;
}

// Clearing the token is enough for signedIn to report false; reads already in flight keep going.
void CloudBackend::signOut() {
    m_state->user.reset();
    m_state->token.clear();
}

void CloudBackend::signIn(const std::string& email, const std::string& password,
                          SignInCompletion completion) {
    auto attempt = std::make_shared<State::SignIn>();
    attempt->completion = std::move(completion);
    const auto& options = m_state->options;
    // This early failure also goes through the main queue, like the network outcomes, rather than
    // being reported inside the call.
    if (options.authURL.empty() || email.empty() || password.empty()) {
        core::dispatchMain([attempt] {
            State::finishSignIn(attempt, std::nullopt,
                                cloudError(kCloudErrorNotConfigured, "No cloud account is configured."));
        });
        return;
    }

    net::HttpRequest request;
    request.url = options.authURL;
    // The key is joined with "?" or "&", depending on whether authURL already has a query.
    if (!options.apiKey.empty())
        request.url += (request.url.find('?') == std::string::npos ? "?key=" : "&key=") +
                       net::percentEncodeUnreserved(options.apiKey);
    request.method = net::HttpMethod::Post;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = core::Value(core::Value::Dictionary{{"email", core::Value(email)},
                                                       {"password", core::Value(password)},
                                                       {"returnSecureToken", core::Value(true)}})
                       .toJson();
    request.timeoutInterval = options.signInTimeout;
    request.maximumBodySize = 1u << 20;

    std::weak_ptr<State> weakState = m_state;
    attempt->task = m_state->client->start(std::move(request), [weakState, attempt](
                                                                   core::Result<net::HttpResponse> result) {
        core::dispatchMain([weakState, attempt, result = std::move(result)] {
            // The attempt is finished even when the backend is gone; only storing the user needs
            // the State.
            auto state = weakState.lock();
            // A timeout that has already fired wins, and this late answer is dropped.
            if (attempt->done) return;
            if (!result) {
                State::finishSignIn(attempt, std::nullopt, result.error());
                return;
            }
            if (!result->isSuccess()) {
                State::finishSignIn(
                    attempt, std::nullopt,
                    cloudError(kCloudErrorSignInFailed, "The service refused the sign-in (status " +
                                                            std::to_string(result->statusCode) + ")."));
                return;
            }
            auto answer = core::Value::fromJson(text(result->body));
            const std::string token = answer ? (*answer)["idToken"].stringOr("") : "";
            const std::string uid = answer ? (*answer)["localId"].stringOr("") : "";
            if (token.empty() || uid.empty()) {
                State::finishSignIn(attempt, std::nullopt,
                                    cloudError(kCloudErrorSignInFailed, "The sign-in gave no user."));
                return;
            }
            // "expiresIn" is a number of seconds, sent as text.
            double lifetime = 3600;
            const core::Value& expires = (*answer)["expiresIn"];
            if (auto seconds = expires.real())
                lifetime = *seconds;
            else if (const std::string* written = expires.string())
                lifetime = std::strtod(written->c_str(), nullptr);
            CloudUser user{uid, (*answer)["email"].stringOr("")};
            if (state) {
                state->user = user;
                state->token = token;
                // The margin comes off the lifetime: "3600" gives an expiry 3540 seconds from now,
                // and any lifetime of 60 seconds or less gives a token that is expired at once.
                state->tokenExpiry =
                    core::Clock::current().date().addingTimeInterval(std::max(0.0, lifetime - kTokenMargin));
            }
            State::finishSignIn(attempt, user, std::nullopt);
        });
    });
    // The timer holds the attempt only weakly, so once the attempt is finished nothing here keeps
    // it alive. When the timer fires first, it cancels the HTTP request and reports a timeout.
    attempt->timer = core::dispatchMainAfter(options.signInTimeout, [weakAttempt = std::weak_ptr(attempt)] {
        auto attempt = weakAttempt.lock();
        if (!attempt || attempt->done) return;
        if (attempt->task) attempt->task->cancel();
        State::finishSignIn(attempt, std::nullopt,
                            cloudError(kCloudErrorSignInTimedOut, "The sign-in did not answer in time."));
    });
}

void CloudBackend::observeSingleEvent(const DatabaseQuery& query, ValueHandler value, CancelHandler cancel) {
    State& state = *m_state;
    // Ids start at 1 and only grow, so a late delivery can never match a newer read.
    const std::uint64_t id = ++state.nextReadId;
    // The read is registered before any check, so early failures also go through deliver, and
    // removeAllObservers suppresses them if it is called before they arrive.
    state.reads.push_back({id, query, nullptr, std::move(value), std::move(cancel)});

    std::weak_ptr<State> weakState = m_state;
    auto failLater = [weakState, id](core::Error error) {
        core::dispatchMain([weakState, id, error = std::move(error)] {
            if (auto state = weakState.lock()) state->deliver(id, error);
        });
    };
    const auto path = encodedPath(query.path);
    if (!path) return failLater(cloudError(kCloudErrorBadPath, "The node path is not valid."));
    if (state.options.databaseURL.empty())
        return failLater(cloudError(kCloudErrorNotConfigured, "No cloud database is configured."));
    // Checked last, so a bad path or a missing configuration is reported ahead of a permission
    // error.
    if (!state.signedIn()) return failLater(cloudError(kCloudErrorPermissionDenied, "Permission denied"));

    net::HttpRequest request;
    // The encoded path starts with "/", so the base address loses its trailing slashes first.
    request.url = withoutTrailingSlash(state.options.databaseURL) + *path +
                  ".json?auth=" + net::percentEncodeUnreserved(state.token);
    // orderBy and equalTo are sent as JSON text and then encoded: a child named "country" is sent
    // as "%22country%22".
    if (query.orderByChild) {
        request.url += "&orderBy=" + net::percentEncodeUnreserved(core::Value(*query.orderByChild).toJson()) +
                       "&equalTo=" + net::percentEncodeUnreserved(query.equalTo.toJson());
    }
    request.timeoutInterval = state.options.readTimeout;
    request.maximumBodySize = kMaximumAnswerSize;
    auto task =
        state.client->start(std::move(request), [weakState, id](core::Result<net::HttpResponse> result) {
            core::dispatchMain([weakState, id, result = std::move(result)] {
                auto state = weakState.lock();
                if (!state) return;
                if (!result) return state->deliver(id, result.error());
                const int status = result->statusCode;
                // 401 and 403 report the same permission error that a read without a sign-in gets.
                if (status == 401 || status == 403)
                    return state->deliver(id, cloudError(kCloudErrorPermissionDenied, "Permission denied"));
                if (!result->isSuccess())
                    return state->deliver(
                        id, cloudError(kCloudErrorServerError,
                                       "The database answered with status " + std::to_string(status) + "."));
                auto value = core::Value::fromJson(text(result->body));
                if (!value)
                    return state->deliver(
                        id, cloudError(kCloudErrorBadAnswer, "The database answer is not JSON."));
                state->deliver(id, std::move(value).value());
            });
        });
    // Found by id because the read may already have been delivered or removed, and then the task
    // is not kept.
    for (auto& read : state.reads)
        if (read.id == id) read.task = task;
}

// Compares queries for equality, so every pending read with an equal query is cancelled and
// dropped without its handlers being called; a completion that arrives later finds no entry in
// deliver.
void CloudBackend::removeAllObservers(const DatabaseQuery& query) {
    auto& reads = m_state->reads;
    for (auto it = reads.begin(); it != reads.end();) {
        if (it->query == query) {
            if (it->task) it->task->cancel();
            it = reads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace services
