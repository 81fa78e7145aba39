// Sending one plain-text mail over SMTP with implicit TLS (the server speaks TLS from the first
// byte, as on port 465), logged in with AUTH LOGIN. One call, one connection, no state kept.
//
// TLS is OpenSSL's, at least TLS 1.2, with the server certificate verified against the system
// trust store (plus the installation's optional CaFile) and checked for the server's name or IP
// address in its subjectAltName (a name found only in the subject's CN is refused); a certificate
// that fails either check ends the call before anything is sent. There is no way to turn the
// check off.
//
// The client greets with an address literal of its own end of the connection. The message gets
// Date and Message-ID headers, a Subject that is not plain ASCII goes out as RFC 2047 encoded
// words, and the UTF-8 body goes as 8bit (with BODY=8BITMIME) when the server offers 8BITMIME,
// else as quoted-printable.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <time.h>

#include <optional>
#include <string>
#include <string_view>

extern "C" {

// Delivers one message; 1 when the server accepted it (250 after the data), 0 on any failure.
// Texts are NUL-terminated; body is UTF-8 with CR LF line ends. The session log ("[EMAIL SMTP] "
// lines) is copied into logBuffer, cut to logSize - 1 bytes and NUL-terminated, when logBuffer is
// given and logSize >= 1. The log never holds the user name, the password or their Base64.
int smtp_send_native(const char* server, int port, const char* sender, const char* password,
                     const char* recipient, const char* subject, const char* body, char* logBuffer,
                     int logSize);
}

namespace tarvolis::mail {

// The same send with the extra trusted CA file given (empty: the system store only).
int SmtpSend(const char* server, int port, const char* sender, const char* password,
             const char* recipient, const char* subject, const char* body, char* logBuffer,
             int logSize, const std::string& caFile);

// Base64 with the standard alphabet and "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);

// True when text holds a control byte (below 32, or 127): such a text would split an SMTP
// command or a header line.
bool HasControlByte(std::string_view text);

// text with every control byte replaced by a blank: a header value that stays on its line.
std::string WithoutControlBytes(std::string_view text);

// One message as BuildDataBlock puts it together.
struct OutgoingMail {
  std::string_view sender, recipient, subject, body;
  std::string date;       // MailDate
  std::string messageId;  // NewMessageId
  bool eightBit = false;  // body as 8bit (the server takes 8BITMIME), else quoted-printable
};

// The message as it goes after DATA: the header block (From, To, Subject with its control bytes
// blanked and encoded by EncodeSubject, Date, Message-ID, MIME-Version, Content-Type with the
// UTF-8 charset, Content-Transfer-Encoding), an empty line and the body in its transfer
// encoding, dot-stuffed, ended by CR LF when it does not end so already, then ".", CR LF.
std::string BuildDataBlock(const OutgoingMail& mail);

// The Subject header's value: the text as it is when it is printable ASCII without "=?"; else
// RFC 2047 "=?UTF-8?B?...?=" words of whole characters, folded so that no line of the header
// passes 78 characters.
std::string EncodeSubject(std::string_view subject);

// The body in quoted-printable: CR LF pairs stay line breaks, every other CR or LF, "=", byte
// outside printable ASCII and blank before a line end is written "=XX"; soft breaks keep every
// line at 76 characters at most.
std::string QuotedPrintable(std::string_view body);

// True when body can go as 8bit data: no NUL, CR and LF only as CR LF pairs, no line longer than
// 998 bytes.
bool FitsEightBit(std::string_view body);

// True when an EHLO reply lists the 8BITMIME extension on one of the lines after the first.
bool OffersEightBitMime(std::string_view ehloReply);

// The RFC 5322 date of `when` in local time with its zone: "Sat, 26 Dec 2026 19:25:41 +0100".
std::string MailDate(time_t when);

// "<32 random hexadecimal digits@domain>", the domain being the sender's (after its last "@")
// or, when it has none that fits, `fallback` (the address literal of the greeting).
std::string NewMessageId(std::string_view sender, std::string_view fallback);

// The address literal of a socket address: "[192.0.2.1]", "[IPv6:2001:db8::1]" (an IPv4 address
// mapped into IPv6 as its IPv4 form); empty for any other family.
std::string AddressLiteral(const sockaddr* address);

// Doubles each "." that starts the text or follows a LF.
std::string DotStuff(std::string_view text);

// One complete SMTP reply taken from the front of received bytes.
struct SmtpReply {
  int code = 0;         // three digits of the last line; 0 when they are not three digits
  std::string text;     // every line, trailing CR and LF bytes removed
  size_t consumed = 0;  // bytes of the input the reply used
};

// The first complete reply in input (lines ending in LF; a line of more than 3 bytes whose fourth
// byte is not "-" ends it), or nothing while it is still incomplete.
std::optional<SmtpReply> TakeSmtpReply(std::string_view input);

// Copies text into a caller's buffer of size bytes: cut to size - 1 bytes and NUL-terminated;
// nothing when buffer is null or size below 1.
void CopyToCallerBuffer(std::string_view text, char* buffer, int size);

// Keeps SIGPIPE from ending the process when a server closes while data is still being sent (the
// write then fails with EPIPE): blocked for this thread while the guard lives.
class SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_{}, old_{};
  bool wasPending_ = false;
  bool blocked_ = false;
};

// Replies longer than this are refused: a server cannot make the client collect lines for ever.
inline constexpr size_t kMaxSmtpReply = 65536;

}  // namespace tarvolis::mail
