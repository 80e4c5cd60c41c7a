// What nuvd answers to each request of the server channel. Framing errors
// (a record of the wrong length, an unknown code, a request that needs a
// login before one) end the session; well-framed but unacceptable content
// gets a refusal the client understands.
#include <arpa/inet.h>

#include <sodium.h>

#include <cstring>

#include "Log.h"
#include "PasswordHasher.h"
#include "Server.h"
#include "codes.h"

namespace {
// The login payload is the 4-byte user number followed by a 12-byte password field
// (kLoginPasswordField), so 4 + 12 = 16 bytes.
constexpr size_t kLoginPayload = 16;
constexpr size_t kLoginPasswordField = 12;
// A login password counts as valid only if its terminator lies within the first 10 bytes (this
// plus one) of the 12-byte field.
constexpr size_t kMaxPasswordChars = 9;
constexpr size_t kMinPasswordChars = 4;

// The bounds are inclusive: a 3-character password is refused, and 4 through 9 are allowed.
bool PasswordLengthAllowed(size_t length)
{
    return length >= kMinPasswordChars && length <= kMaxPasswordChars;
}

// Every one of the ten text fields must pass IsTerminatedText over its full width before strlen is
// applied to the password; in the other order, strlen could run past the field.
bool SignupRecordValid(const USER_INFO_STRUCT& info)
{
    struct Field {
        const char* text;
        size_t width;
    } fields[] = {
        {info.email, sizeof info.email},         {info.nickname, sizeof info.nickname},
        {info.firstName, sizeof info.firstName}, {info.lastName, sizeof info.lastName},
        {info.password, sizeof info.password},   {info.city, sizeof info.city},
        {info.state, sizeof info.state},         {info.country, sizeof info.country},
        {info.phone, sizeof info.phone},         {info.webPage, sizeof info.webPage},
    };
    for (const Field& field : fields) {
        if (!IsTerminatedText(field.text, field.width))
            return false;
    }
    return PasswordLengthAllowed(std::strlen(info.password));
}

// Only the number, email, nickname, first name and last name are copied. The record is
// value-initialised, so every other field goes out as zeros, and the account's password hash never
// reaches the client.
SEARCH_INFO_STRUCT PublicRecord(const Account& account)
{
    SEARCH_INFO_STRUCT record{};
    record.userNumber = account.number;
    SetFieldText(record.email, sizeof record.email, account.email);
    SetFieldText(record.nickname, sizeof record.nickname, account.nickname);
    SetFieldText(record.firstName, sizeof record.firstName, account.firstName);
    SetFieldText(record.lastName, sizeof record.lastName, account.lastName);
    return record;
}
}  // namespace

// Version, login, signup, keep-alive and note are allowed before login. Unknown codes also return
// false here, so they reach Dispatch's default case and close the session.
bool Server::NeedsLogin(uint16_t type) const
{
    switch (type) {
    case SERVER_ADDRESS_REQUEST:
    case SERVER_USER_INFO_REQUEST:
    case SERVER_SEARCH:
    case SERVER_RELAY:
    case SERVER_EVENT_RECEIVED:
        return true;
    default:
        return false;
    }
}

void Server::Dispatch(Session& session, const Frame& frame)
{
    // A user number of 0 means no login has succeeded yet. Such a request is a framing error, so
    // the session is closed rather than refused.
    if (session.user == 0 && NeedsLogin(frame.type)) {
        Close(session, "request before login");
        return;
    }
    switch (frame.type) {
    case SERVER_VERSION:
        OnVersion(session, frame);
        break;
    case SERVER_LOGIN:
        OnLogin(session, frame);
        break;
    case SERVER_SIGNUP:
        OnSignup(session, frame);
        break;
    case SERVER_ADDRESS_REQUEST:
        OnAddressRequest(session, frame);
        break;
    case SERVER_USER_INFO_REQUEST:
        OnUserInfoRequest(session, frame);
        break;
    case SERVER_SEARCH:
        OnSearch(session, frame);
        break;
    case SERVER_RELAY:
        OnRelay(session, frame);
        break;
    case SERVER_EVENT_RECEIVED:
        OnEventReceived(session, frame);
        break;
    case SERVER_KEEPALIVE:
        if (frame.length != 0)
            Close(session, "keep-alive with a payload");
        break;
    case SERVER_NOTE:
        if (frame.length != 0)
            Close(session, "note with a payload");
        else
            LogLine("note from user %u", session.user);
        break;
    default:
        Close(session, "unknown message code");
        break;
    }
}

// versionAccepted gates both login and signup, and OnTick closes a session that has not set it
// within the login timeout.
void Server::OnVersion(Session& session, const Frame& frame)
{
    if (frame.length != 4) {
        Close(session, "version of the wrong length");
        return;
    }
    uint32_t build = ReadU32(frame.data);
    session.versionAccepted = build >= store_.MinimumBuild();
    session.output.AppendFrame(session.versionAccepted ? SERVER_VERSION_OK : SERVER_VERSION_OLD, nullptr, 0);
}

void Server::OnLogin(Session& session, const Frame& frame)
{
    if (frame.length != kLoginPayload) {
        Close(session, "login of the wrong length");
        return;
    }
    // A second login on a logged-in session gets no answer at all.
    if (session.user != 0)
        return;  // already in; the client never asks twice
    // A client that is too old is refused before the per-address hash slot or the guess throttle
    // is touched.
    if (!session.versionAccepted) {
        RefuseLogin(session);
        return;
    }
    const char* field = reinterpret_cast<const char*>(frame.data + 4);
    session.pendingLogin = ReadU32(frame.data);
    // A badly terminated password is not refused here. It still goes through StartLogin, so it
    // uses up one of the address's guesses and is then refused without being hashed.
    session.pendingPasswordValid = IsTerminatedText(field, kMaxPasswordChars + 1);
    session.pendingPassword = session.pendingPasswordValid ? FieldText(field, kLoginPasswordField) : std::string();
    // When the address has no room to start a check, the session's input is parked in order until
    // ServeWaiting starts it.
    if (!StartLogin(session))
        WaitForTurn(session);
}

// Starts checking the pending login: false when it must wait for one of the
// address's password checks to end first. The guess counts now, before its
// password is checked, so guesses sent at once on parallel connections share
// the address's few tries.
bool Server::StartLogin(Session& session)
{
    // The address holds one hash slot for each check that is running. Every path below that does
    // not submit a job gives the slot back; a submitted job's slot is given back in OnHashResults.
    if (!hashesFrom_.TryTake(session.address))
        return false;
    // Wait gives the slot back and returns false, so the caller queues the session. Refused
    // answers at once and returns true, so it is not queued.
    switch (throttle_.TryGuess(session.address, Clock::now())) {
    case LoginThrottle::Guess::Wait:
        hashesFrom_.Give(session.address);
        return false;
    case LoginThrottle::Guess::Refused:
        hashesFrom_.Give(session.address);
        EndLogin(session);
        RefuseLogin(session);
        return true;
    case LoginThrottle::Guess::Counted:
        break;
    }
    std::optional<Account> account = store_.Find(session.pendingLogin);
    // An unknown account or an invalid password field is settled as a failed guess without
    // spending a hash.
    if (!session.pendingPasswordValid || !account) {
        throttle_.Resolve(session.address, false);
        hashesFrom_.Give(session.address);
        EndLogin(session);
        RefuseLogin(session);
        return true;
    }
    HashJob job;
    job.ticket = session.id;
    job.address = session.address;
    job.kind = HashJob::Kind::Verify;
    // The password is moved into the job. EndLogin later wipes whatever is left in the session's
    // string.
    job.password = std::move(session.pendingPassword);
    job.encodedHash = account->passwordHash;
    // While awaitingHash is set, ProcessInput and ReadFrom stop, and UpdateInterest drops EPOLLIN.
    // This keeps the session's later requests behind the check.
    session.awaitingHash = true;
    hashes_.Submit(std::move(job));
    return true;
}

void Server::EndLogin(Session& session)
{
    sodium_memzero(&session.pendingPassword[0], session.pendingPassword.size());
    session.pendingPassword.clear();
    session.pendingLogin = 0;
}

void Server::RefuseLogin(Session& session)
{
    session.output.AppendFrame(SERVER_LOGIN_REFUSED, nullptr, 0);
}

// Its input waits, so its requests keep their order, until the address's
// earlier password checks make room.
void Server::WaitForTurn(Session& session)
{
    // Setting awaitingHash together with UpdateInterest stops the socket from being read, so later
    // frames stay buffered in their order.
    session.awaitingHash = true;
    waitingTurn_[session.address].push_back(session.id);
    UpdateInterest(session);
}

// A password check of `address` ended: its waiting requests start, in order,
// as far as there is room.
void Server::ServeWaiting(uint32_t address)
{
    // Sessions are started strictly from the front of the queue. One that still finds no room
    // stays at the front with awaitingHash restored, and later ones wait behind it. A session that
    // has closed meanwhile is simply popped.
    auto found = waitingTurn_.find(address);
    if (found == waitingTurn_.end())
        return;
    std::deque<uint64_t>& waiting = found->second;
    while (!waiting.empty()) {
        Session* session = FindSession(waiting.front());
        if (session) {
            session->awaitingHash = false;
            bool started = session->pendingSignup ? StartSignup(*session) : StartLogin(*session);
            if (!started) {
                session->awaitingHash = true;
                break;
            }
            // A start that answered at once, such as a refused login, cleared awaitingHash, so
            // that session's buffered input is processed now.
            if (!session->awaitingHash)
                ProcessInput(*session);  // answered at once: go on with its input
        }
        waiting.pop_front();
    }
    // The address's entry is removed once its queue is empty, so the map holds only addresses that
    // still have waiting sessions.
    if (waiting.empty())
        waitingTurn_.erase(found);
}

void Server::OnSignup(Session& session, const Frame& frame)
{
    if (frame.length != sizeof(USER_INFO_STRUCT)) {
        Close(session, "signup record of the wrong length");
        return;
    }
    // The record stays on the heap in the session while its password is hashed.
    auto record = std::make_unique<USER_INFO_STRUCT>();
    std::memcpy(record.get(), frame.data, sizeof *record);
    // A SERVER_SIGNUP answer carrying number 0 is a refusal. FinishSignup sends the same 0 when
    // the hash or the account creation fails.
    uint32_t refused = 0;
    if (!session.versionAccepted || !SignupRecordValid(*record)) {
        session.output.AppendFrame(SERVER_SIGNUP, &refused, sizeof refused);
        return;
    }
    // Counted when asked for, like a login guess: parallel requests share it.
    if (!signupsFrom_.TryTake(session.address, Clock::now())) {
        LogLine("session %llu: signups from its address over the hourly limit",
                static_cast<unsigned long long>(session.id));
        session.output.AppendFrame(SERVER_SIGNUP, &refused, sizeof refused);
        return;
    }
    // pendingSignup must be set before the start. ServeWaiting uses it to choose StartSignup over
    // StartLogin when the session's turn comes.
    session.pendingSignup = std::move(record);
    if (!StartSignup(session))
        WaitForTurn(session);
}

// A signup does not go through the login throttle; only the per-address hash slot limits it.
bool Server::StartSignup(Session& session)
{
    if (!hashesFrom_.TryTake(session.address))
        return false;
    HashJob job;
    job.ticket = session.id;
    job.address = session.address;
    job.kind = HashJob::Kind::Create;
    // The password is copied, not moved. FinishSignup zeroes the record's copy once the account is
    // created or refused.
    job.password = session.pendingSignup->password;
    session.awaitingHash = true;
    hashes_.Submit(std::move(job));
    return true;
}

// Each result first gives back its address's slot and, for a verify, settles the throttle's
// pending guess. The waiting queues are served only after all results are handled, so they see
// every slot freed in this batch.
void Server::OnHashResults()
{
    std::vector<uint32_t> freed;
    for (const HashResult& result : hashes_.TakeResults()) {
        hashesFrom_.Give(result.address);
        if (result.kind == HashJob::Kind::Verify)
            throttle_.Resolve(result.address, result.ok);
        freed.push_back(result.address);
        Session* session = FindSession(result.ticket);
        // The slot and the throttle were already settled above, so nothing leaks for a session
        // that closed while it was hashing.
        if (!session)
            continue;  // gone while hashing: nothing to answer, nothing created
        session->awaitingHash = false;
        try {
            if (result.kind == HashJob::Kind::Verify)
                FinishLogin(*session, result.ok);
            else
                FinishSignup(*session, result);
            // Input held back during the hash is processed now, in the order it arrived.
            ProcessInput(*session);
        } catch (const std::exception& error) {
            LogLine("session %llu: %s", static_cast<unsigned long long>(session->id), error.what());
            Close(*session, "internal error");
        }
    }
    for (uint32_t address : freed) {
        try {
            ServeWaiting(address);
        } catch (const std::exception& error) {
            LogLine("cannot start waiting requests: %s", error.what());
        }
    }
}

// The user number is read before EndLogin resets pendingLogin to 0.
void Server::FinishLogin(Session& session, bool passwordMatches)
{
    uint32_t user = session.pendingLogin;
    EndLogin(session);
    if (passwordMatches)
        AcceptLogin(session, user);
    else
        RefuseLogin(session);
}

void Server::AcceptLogin(Session& session, uint32_t user)
{
    // The older session on this node is closed only after the round's sends, so whatever it
    // already queued still goes out.
    if (Session* older = OnlineSession(user))
        CloseAfterRound(*older, "replaced by a newer login");
    online_[user] = session.id;
    session.user = user;
    // Other nodes learn where the user is, and end a session they hold, at
    // the end of the round; the answer goes out only after that.
    presence_.Online(user, session.address, session.id);
    LogLine("session %llu: user %u logged in", static_cast<unsigned long long>(session.id), user);
    session.output.AppendFrame(SERVER_LOGIN_OK, nullptr, 0);
    if (!config_.motd.empty())
        session.output.AppendFrame(SERVER_TEXT, config_.motd.c_str(), config_.motd.size() + 1);
    // Starting from id 0 makes PumpBacklog fetch every stored message for the user again,
    // including ones sent on an earlier connection but never acknowledged.
    session.lastQueuedMessage = 0;
    session.backlog = true;
    PumpBacklog(session);
}

void Server::FinishSignup(Session& session, const HashResult& result)
{
    std::unique_ptr<USER_INFO_STRUCT> record = std::move(session.pendingSignup);
    // A failed hash creates no account and sends number 0.
    uint32_t number = result.ok ? store_.Create(*record, result.encodedHash, 0) : 0;
    // The plaintext password is wiped from the record whether or not the account was created.
    std::memset(record->password, 0, sizeof record->password);
    if (number != 0)
        LogLine("session %llu: account %u created", static_cast<unsigned long long>(session.id), number);
    session.output.AppendFrame(SERVER_SIGNUP, &number, sizeof number);
}

void Server::OnAddressRequest(Session& session, const Frame& frame)
{
    if (frame.length != 4) {
        Close(session, "address request of the wrong length");
        return;
    }
    // The record is zero-initialised, so a user online neither here nor, per the store, on another
    // node is reported with address 0.
    IP_INFO_STRUCT info{};
    info.userNumber = ReadU32(frame.data);
    if (Session* owner = OnlineSession(info.userNumber))
        info.address = owner->address;
    else
        info.address = store_.OnlineAddress(info.userNumber);  // on another node
    session.output.AppendFrame(SERVER_ADDRESS_INFO, &info, sizeof info);
}

void Server::OnUserInfoRequest(Session& session, const Frame& frame)
{
    if (frame.length != 4) {
        Close(session, "details request of the wrong length");
        return;
    }
    // An unknown number gets no answer: the client's receiver would drop it.
    if (std::optional<Account> account = store_.Find(ReadU32(frame.data))) {
        SEARCH_INFO_STRUCT record = PublicRecord(*account);
        session.output.AppendFrame(SERVER_USER_INFO, &record, sizeof record);
    }
}

void Server::OnSearch(Session& session, const Frame& frame)
{
    if (frame.length != sizeof(SEARCH_INFO_STRUCT)) {
        Close(session, "search record of the wrong length");
        return;
    }
    SEARCH_INFO_STRUCT request;
    std::memcpy(&request, frame.data, sizeof request);
    // If any field lacks its terminator, no search runs, and the client gets only SEARCH_DONE,
    // which it sees as an empty result.
    bool terminated = IsTerminatedText(request.email, sizeof request.email) &&
                      IsTerminatedText(request.nickname, sizeof request.nickname) &&
                      IsTerminatedText(request.firstName, sizeof request.firstName) &&
                      IsTerminatedText(request.lastName, sizeof request.lastName);
    if (terminated) {
        SearchCriteria criteria;
        criteria.number = request.userNumber;
        criteria.email = request.email;
        criteria.nickname = request.nickname;
        criteria.firstName = request.firstName;
        criteria.lastName = request.lastName;
        // At most kSearchHits records are sent, one frame each. SEARCH_DONE always follows to end
        // the list, even when nothing matched.
        for (const Account& hit : store_.Search(criteria, ServerLimits::kSearchHits)) {
            SEARCH_INFO_STRUCT record = PublicRecord(hit);
            session.output.AppendFrame(SERVER_SEARCH_RESULT, &record, sizeof record);
        }
    }
    session.output.AppendFrame(SERVER_SEARCH_DONE, nullptr, 0);
}
