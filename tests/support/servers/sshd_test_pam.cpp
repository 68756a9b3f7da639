// A stand-in for the system's PAM, preloaded into the test SFTP server (sshd) when it takes passwords: it
// asks for the password through the conversation sshd gives it, exactly as the system's modules would,
// and compares the answer with PENWICK_TEST_PASSWORD. So password and keyboard-interactive logins are
// tested against the real sshd without root, without a system account's password and without touching
// the system's PAM configuration. Every other step (account, credentials, session) succeeds.
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

// Linux-PAM's ABI, declared here so the tests need no PAM headers.
struct pam_message {
    int msg_style;
    const char* msg;
};
struct pam_response {
    char* resp;
    int resp_retcode;
};
struct pam_conv {
    int (*conv)(int, const pam_message**, pam_response**, void*);
    void* appdata_ptr;
};

}  // extern "C"

namespace {

constexpr int kSuccess = 0, kSystemError = 4, kAuthError = 7, kConversationError = 19;
constexpr int kItemConversation = 5, kItemCount = 16;
constexpr int kPromptEchoOff = 1;

// Read when sshd loads this library: sshd empties the environment of the process that asks for the
// password.
// password. Plain characters, not a std::string, whose own initialisation could come after this one.
char gPassword[256] = {};
bool gPasswordSet = false;

__attribute__((constructor)) void ReadPassword() {
    const char* password = std::getenv("PENWICK_TEST_PASSWORD");
    if (!password || std::strlen(password) >= sizeof gPassword) return;
    std::strcpy(gPassword, password);
    gPasswordSet = true;
}

}  // namespace

struct pam_handle {
    pam_conv conversation{};
    std::string items[kItemCount];
    bool known[kItemCount] = {};
};

extern "C" {

__attribute__((visibility("default"))) int pam_start(const char*, const char* user,
                                                     const pam_conv* conversation, pam_handle** handle) {
    *handle = new pam_handle;
    if (conversation) (*handle)->conversation = *conversation;
    if (user) {
        (*handle)->items[2] = user;
        (*handle)->known[2] = true;
    }
    return kSuccess;
}

__attribute__((visibility("default"))) int pam_end(pam_handle* handle, int) {
    delete handle;
    return kSuccess;
}

__attribute__((visibility("default"))) int pam_set_item(pam_handle* handle, int type, const void* item) {
    if (type == kItemConversation) {
        if (item) handle->conversation = *static_cast<const pam_conv*>(item);
        return kSuccess;
    }
    // Strings (user, tty, remote host and the like); other kinds (a delay function) are not kept.
    if (type > 0 && type < kItemCount && type <= 9 && item) {
        handle->items[type] = static_cast<const char*>(item);
        handle->known[type] = true;
    }
    return kSuccess;
}

__attribute__((visibility("default"))) int pam_get_item(const pam_handle* handle, int type,
                                                        const void** item) {
    *item = nullptr;
    if (type == kItemConversation)
        *item = &handle->conversation;
    else if (type > 0 && type < kItemCount && handle->known[type])
        *item = handle->items[type].c_str();
    return kSuccess;
}

__attribute__((visibility("default"))) int pam_authenticate(pam_handle* handle, int) {
    if (!gPasswordSet || !handle->conversation.conv) return kSystemError;
    pam_message message{kPromptEchoOff, "Password: "};
    const pam_message* messages[] = {&message};
    pam_response* responses = nullptr;
    if (handle->conversation.conv(1, messages, &responses, handle->conversation.appdata_ptr) != kSuccess ||
        !responses)
        return kConversationError;
    bool right = responses[0].resp && std::strcmp(responses[0].resp, gPassword) == 0;
    std::free(responses[0].resp);
    std::free(responses);
    return right ? kSuccess : kAuthError;
}

__attribute__((visibility("default"))) int pam_acct_mgmt(pam_handle*, int) {
    return kSuccess;
}
__attribute__((visibility("default"))) int pam_setcred(pam_handle*, int) {
    return kSuccess;
}
__attribute__((visibility("default"))) int pam_open_session(pam_handle*, int) {
    return kSuccess;
}
__attribute__((visibility("default"))) int pam_close_session(pam_handle*, int) {
    return kSuccess;
}
__attribute__((visibility("default"))) int pam_chauthtok(pam_handle*, int) {
    return kSuccess;
}
__attribute__((visibility("default"))) int pam_putenv(pam_handle*, const char*) {
    return kSuccess;
}

__attribute__((visibility("default"))) char** pam_getenvlist(pam_handle*) {
    return static_cast<char**>(std::calloc(1, sizeof(char*)));
}

__attribute__((visibility("default"))) const char* pam_strerror(pam_handle*, int error) {
    return error == kAuthError ? "Authentication failure" : "PAM stand-in error";
}

}  // extern "C"
