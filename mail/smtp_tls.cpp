// SMTP over implicit TLS: connect, TLS handshake with a verified certificate, greeting, EHLO,
// AUTH LOGIN, envelope, data, QUIT. Every step logs one "[EMAIL SMTP] " line.
#include "mail/smtp_tls.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <vector>

#include "mail/tls_peer_name.h"
#include "model/installation_settings.h"

namespace tarvolis::mail {

std::string Base64Encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

static bool IsControlByte(unsigned char c) { return c < 32 || c == 127; }

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return IsControlByte(static_cast<unsigned char>(c)); });
}

std::string WithoutControlBytes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (IsControlByte(static_cast<unsigned char>(c))) c = ' ';
  return out;
}

std::string DotStuff(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.' && (i == 0 || text[i - 1] == '\n')) out += '.';
    out += text[i];
  }
  return out;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string EncodeSubject(std::string_view subject) {
  const bool plain =
      std::all_of(subject.begin(), subject.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 128; }) &&
      subject.find("=?") == std::string_view::npos;
  if (plain) return std::string(subject);
  // 42 bytes make 56 Base64 characters: "Subject: " and one word stay within 78 characters.
  constexpr size_t kWordBytes = 42;
  std::string out;
  size_t at = 0;
  while (at < subject.size()) {
    size_t n = std::min(kWordBytes, subject.size() - at);
    // A word holds whole characters: never cut before a UTF-8 continuation byte.
    if (at + n < subject.size()) {
      size_t k = n;
      while (k > 0 && (static_cast<unsigned char>(subject[at + k]) & 0xC0) == 0x80) --k;
      if (k > 0) n = k;
    }
    if (!out.empty()) out += "\r\n ";
    out.append("=?UTF-8?B?").append(Base64Encode(subject.substr(at, n))).append("?=");
    at += n;
  }
  return out;
}

std::string QuotedPrintable(std::string_view body) {
  constexpr size_t kMaxLine = 76;
  std::string out;
  out.reserve(body.size() + body.size() / 8 + 8);
  size_t lineLength = 0;
  auto put = [&](std::string_view piece) {
    // Room is kept for the "=" of a soft break.
    if (lineLength + piece.size() > kMaxLine - 1) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
      continue;
    }
    const bool beforeLineEnd =
        i + 1 == body.size() || body.compare(i + 1, 2, "\r\n") == 0;
    const bool literal = (c >= 33 && c <= 126 && c != '=') || (IsAsciiSpace(c) && !beforeLineEnd);
    if (literal) {
      put(std::string_view(body.data() + i, 1));
    } else {
      const char escaped[3] = {'=', kHexDigits[c >> 4], kHexDigits[c & 15]};
      put(std::string_view(escaped, 3));
    }
  }
  return out;
}

bool FitsEightBit(std::string_view body) {
  constexpr size_t kMaxLine = 998;
  size_t lineLength = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\0') return false;
    if (c == '\r') {
      if (i + 1 >= body.size() || body[i + 1] != '\n') return false;
      ++i;
      lineLength = 0;
      continue;
    }
    if (c == '\n' || ++lineLength > kMaxLine) return false;
  }
  return true;
}

bool OffersEightBitMime(std::string_view reply) {
  // The first line greets; each later one names an extension after its "250-" or "250 ".
  size_t at = reply.find('\n');
  while (at != std::string_view::npos) {
    const size_t begin = at + 1;
    at = reply.find('\n', begin);
    std::string_view line = reply.substr(begin, at == std::string_view::npos ? at : at - begin);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() < 4) continue;
    std::string_view keyword = line.substr(4);
    keyword = keyword.substr(0, keyword.find(' '));
    auto sameLetter = [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; };
    if (keyword.size() == 8 && std::equal(keyword.begin(), keyword.end(), "8BITMIME", sameLetter))
      return true;
  }
  return false;
}

std::string MailDate(time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  tm local{};
  if (!localtime_r(&when, &local)) gmtime_r(&when, &local);
  const long offset = local.tm_gmtoff / 60;
  const long zone = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', zone / 60, zone % 60);
  return text;
}

std::string NewMessageId(std::string_view sender, std::string_view fallback) {
  unsigned char random[16] = {};
  if (RAND_bytes(random, sizeof random) != 1) {
    // No randomness from OpenSSL: the clock and the address of a local still keep ids apart.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t mix[2] = {static_cast<uint64_t>(now.tv_sec) * 1000000000u + now.tv_nsec,
                             reinterpret_cast<uintptr_t>(&now)};
    std::memcpy(random, mix, sizeof random);
  }
  std::string id = "<";
  for (unsigned char b : random) id.append({kHexDigits[b >> 4], kHexDigits[b & 15]});
  const size_t atSign = sender.rfind('@');
  const std::string_view domain =
      atSign == std::string_view::npos ? std::string_view() : sender.substr(atSign + 1);
  // The right side must be a dot-atom; anything else takes the address literal.
  const bool dotAtom =
      !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
      domain.find("..") == std::string_view::npos &&
      std::all_of(domain.begin(), domain.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::strchr("!#$%&'*+-/=?^_`{|}~.", c) != nullptr;
      });
  id.append("@").append(dotAtom ? domain : fallback).append(">");
  return id;
}

std::string AddressLiteral(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (!address) return {};
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    if (!inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) return {};
    return std::string("[") + text + "]";
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
      if (!inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text)) return {};
      return std::string("[") + text + "]";
    }
    if (!inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) return {};
    return std::string("[IPv6:") + text + "]";
  }
  return {};
}

std::string BuildDataBlock(const OutgoingMail& mail) {
  std::string message;
  message.reserve(mail.body.size() + mail.body.size() / 8 + mail.subject.size() * 2 + 320);
  message.append("From: <").append(mail.sender).append(">\r\n");
  message.append("To: <").append(mail.recipient).append(">\r\n");
  message.append("Subject: ")
      .append(EncodeSubject(WithoutControlBytes(mail.subject)))
      .append("\r\n");
  message.append("Date: ").append(mail.date).append("\r\n");
  message.append("Message-ID: ").append(mail.messageId).append("\r\n");
  message.append("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n");
  message.append("Content-Transfer-Encoding: ")
      .append(mail.eightBit ? "8bit" : "quoted-printable")
      .append("\r\n\r\n");
  if (mail.eightBit)
    message.append(mail.body);
  else
    message.append(QuotedPrintable(mail.body));
  std::string block = DotStuff(message);
  if (block.size() < 2 || block.compare(block.size() - 2, 2, "\r\n") != 0) block += "\r\n";
  block += ".\r\n";
  return block;
}

std::optional<SmtpReply> TakeSmtpReply(std::string_view input) {
  size_t pos = 0;
  while (pos < input.size()) {
    size_t lf = input.find('\n', pos);
    if (lf == std::string_view::npos) return std::nullopt;
    std::string_view line = input.substr(pos, lf + 1 - pos);
    pos = lf + 1;
    if (line.size() > 3 && line[3] != '-') {
      SmtpReply reply;
      bool digits =
          std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
      if (digits) reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      std::string_view all = input.substr(0, pos);
      while (!all.empty() && (all.back() == '\r' || all.back() == '\n')) all.remove_suffix(1);
      reply.text = std::string(all);
      reply.consumed = pos;
      return reply;
    }
  }
  return std::nullopt;
}

void CopyToCallerBuffer(std::string_view text, char* buffer, int size) {
  if (!buffer || size < 1) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

SigpipeBlock::SigpipeBlock() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
}

SigpipeBlock::~SigpipeBlock() {
  if (!blocked_) return;
  // A SIGPIPE raised by this call is taken; one that was pending before is left for its owner.
  if (!wasPending_) {
    timespec none{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

namespace {

constexpr int kSocketTimeoutMs = 30000;
constexpr size_t kReceiveChunk = 16384;

// Finds needle in haystack, ASCII letters compared without case.
size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (needle.empty() || haystack.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lower(haystack[i + k]) == lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

class MailSession {
 public:
  explicit MailSession(std::vector<std::string> secrets) : secrets_(std::move(secrets)) {}
  ~MailSession() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (socket_ >= 0) close(socket_);
  }
  MailSession(const MailSession&) = delete;
  MailSession& operator=(const MailSession&) = delete;

  // Appends one log line; a secret the server echoes back (the user name in a MAIL FROM reply,
  // say) is masked.
  void Log(std::string_view text) {
    std::string line(text);
    for (const std::string& secret : secrets_) {
      size_t at = 0;
      while ((at = FindNoCase(line, secret, at)) != std::string::npos) {
        line.replace(at, secret.size(), "***");
        at += 3;
      }
    }
    log_.append("[EMAIL SMTP] ").append(line).append("\n");
  }

  bool Connect(const char* server, int port);
  bool Handshake(const char* server, const std::string& caFile);
  bool ReadReply(int expected, int second);
  bool Command(std::string_view command, int expected, int second, const char* label);
  bool Send(std::string_view bytes);

  const std::string& log() const { return log_; }
  // The text of the last reply read (all its lines).
  const std::string& lastReply() const { return lastReply_; }
  // The address literal of this end of the connection, once connected.
  const std::string& localLiteral() const { return localLiteral_; }

 private:
  bool Receive();
  std::string SocketError() const { return std::to_string(errno); }

  int socket_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string decrypted_;
  std::string log_;
  std::string lastReply_;
  std::string localLiteral_;
  std::vector<std::string> secrets_;
};

bool MailSession::Connect(const char* server, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(server, service.c_str(), &hints, &found);
  if (rc != 0) {
    Log("ERRORE DNS: " + std::to_string(rc));
    return false;
  }
  int lastError = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    timeval tv{kSocketTimeoutMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      socket_ = fd;
      break;
    }
    lastError = errno;
    close(fd);
  }
  freeaddrinfo(found);
  if (socket_ < 0) {
    Log("ERRORE connessione TCP: " + std::to_string(lastError));
    return false;
  }
  sockaddr_storage local{};
  socklen_t localSize = sizeof local;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &localSize) == 0)
    localLiteral_ = AddressLiteral(reinterpret_cast<const sockaddr*>(&local));
  Log(std::string("TCP connesso a ") + server + ":" + std::to_string(port));
  return true;
}

bool MailSession::Handshake(const char* server, const std::string& caFile) {
  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_ || SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_default_verify_paths(ctx_) != 1) {
    Log("ERRORE avvio TLS: " + std::to_string(ERR_get_error()));
    return false;
  }
  if (!caFile.empty() && SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr) != 1)
    Log("ERRORE file CA non leggibile: " + caFile);  // the system store still applies
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  ssl_ = SSL_new(ctx_);
  if (!ssl_ || SSL_set_fd(ssl_, socket_) != 1) {
    Log("ERRORE avvio TLS: " + std::to_string(ERR_get_error()));
    return false;
  }
  // The certificate must name the server (its IP address when one was given); a host name also
  // goes out as the server name indication.
  const bool named = RequirePeerName(SSL_get0_param(ssl_), server) &&
                     (IsIpAddress(server) || SSL_set_tlsext_host_name(ssl_, server) == 1);
  if (!named) {
    Log("ERRORE avvio TLS: " + std::to_string(ERR_get_error()));
    return false;
  }
  ERR_clear_error();
  errno = 0;
  int rc = SSL_connect(ssl_);
  long verify = SSL_get_verify_result(ssl_);
  if (rc == 1 && verify == X509_V_OK) {
    Log("Handshake TLS e certificato completati");
    return true;
  }
  int err = SSL_get_error(ssl_, rc);
  if (verify != X509_V_OK)
    Log("ERRORE handshake/certificato TLS: " + std::to_string(verify) + " (" +
        X509_verify_cert_error_string(verify) + ")");
  else if (err == SSL_ERROR_SYSCALL || err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE)
    Log("ERRORE socket durante handshake TLS: " + SocketError());  // closed, or the time-out
  else
    Log(std::string("ERRORE handshake/certificato TLS: ") +
        ERR_error_string(ERR_get_error(), nullptr));
  return false;
}

bool MailSession::Send(std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    size_t n = 0;
    ERR_clear_error();
    if (SSL_write_ex(ssl_, bytes.data() + sent, bytes.size() - sent, &n) != 1 || n == 0) {
      int err = SSL_get_error(ssl_, 0);
      if (err == SSL_ERROR_SYSCALL || err == SSL_ERROR_WANT_WRITE)
        Log("ERRORE socket in scrittura: " + SocketError());
      else
        Log("ERRORE cifratura TLS: " + std::to_string(err));
      return false;
    }
    sent += n;
  }
  return true;
}

bool MailSession::Receive() {
  char buffer[kReceiveChunk];
  size_t n = 0;
  ERR_clear_error();
  errno = 0;
  if (SSL_read_ex(ssl_, buffer, sizeof buffer, &n) == 1 && n > 0) {
    decrypted_.append(buffer, n);
    return true;
  }
  int err = SSL_get_error(ssl_, 0);
  // A close of the connection without TLS's own close notice is a failed socket read.
  bool cutOff = err == SSL_ERROR_SSL &&
                ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
  if (err == SSL_ERROR_ZERO_RETURN)
    Log("Connessione TLS chiusa dal server");
  else if (err == SSL_ERROR_SYSCALL || err == SSL_ERROR_WANT_READ || cutOff)
    Log("ERRORE socket in lettura TLS: " + SocketError());
  else
    Log("ERRORE decifratura TLS: " + std::to_string(err));
  return false;
}

bool MailSession::ReadReply(int expected, int second) {
  std::optional<SmtpReply> reply;
  while (!(reply = TakeSmtpReply(decrypted_))) {
    if (decrypted_.size() > kMaxSmtpReply) {
      Log("ERRORE: risposta SMTP troppo lunga");
      return false;
    }
    if (!Receive()) return false;
  }
  decrypted_.erase(0, reply->consumed);
  lastReply_ = reply->text;
  Log("SERVER: " + reply->text);
  if (reply->code == expected || (second != -1 && reply->code == second)) return true;
  Log("ERRORE: risposta SMTP inattesa, codice " + std::to_string(reply->code));
  return false;
}

bool MailSession::Command(std::string_view command, int expected, int second, const char* label) {
  if (label) Log(std::string("Invio comando: ") + label);
  std::string line(command);
  line += "\r\n";
  return Send(line) && ReadReply(expected, second);
}

bool Dialogue(MailSession& s, const char* server, int port, const std::string& sender,
              const std::string& password, const std::string& recipient, const char* subject,
              const char* body, const std::string& caFile) {
  // An address with a control byte inside would end its command or header line early and let
  // the rest be read as a command or header of its own: nothing is sent for it.
  if (HasControlByte(sender) || HasControlByte(recipient)) {
    s.Log("ERRORE: indirizzo con caratteri di controllo, invio annullato");
    return false;
  }
  if (!s.Connect(server, port) || !s.Handshake(server, caFile) || !s.ReadReply(220, -1))
    return false;
  // The greeting names this end by its address (a literal): the program has no domain name.
  // Only a socket whose own address cannot be read falls back to a name.
  const std::string literal = s.localLiteral().empty() ? "localhost" : s.localLiteral();
  if (!s.Command("EHLO " + literal, 250, -1, "EHLO")) return false;
  const bool eightBit = OffersEightBitMime(s.lastReply()) && FitsEightBit(body);
  if (!s.Command("AUTH LOGIN", 334, -1, "AUTH LOGIN") ||
      !s.Command(Base64Encode(sender), 334, -1, "USERNAME (base64)") ||
      !s.Command(Base64Encode(password), 235, -1, "PASSWORD (base64 protetta da TLS)") ||
      !s.Command("MAIL FROM:<" + sender + ">" + (eightBit ? " BODY=8BITMIME" : ""), 250, -1,
                 "MAIL FROM") ||
      !s.Command("RCPT TO:<" + recipient + ">", 250, 251, "RCPT TO") ||
      !s.Command("DATA", 354, -1, "DATA"))
    return false;
  OutgoingMail mail{.sender = sender,
                    .recipient = recipient,
                    .subject = subject,
                    .body = body,
                    .date = MailDate(time(nullptr)),
                    .messageId = NewMessageId(sender, literal),
                    .eightBit = eightBit};
  if (!s.Send(BuildDataBlock(mail)) || !s.ReadReply(250, -1)) return false;
  s.Log("INVIO COMPLETATO CON SUCCESSO");
  s.Command("QUIT", 221, -1, "QUIT");
  return true;
}

}  // namespace

int SmtpSend(const char* server, int port, const char* sender, const char* password,
             const char* recipient, const char* subject, const char* body, char* logBuffer,
             int logSize, const std::string& caFile) {
  if (!server || !sender || !password || !recipient || !subject || !body) {
    CopyToCallerBuffer("", logBuffer, logSize);
    return 0;
  }
  SigpipeBlock noSigpipe;
  std::string user(sender), secret(password);
  MailSession session({user, secret, Base64Encode(user), Base64Encode(secret)});
  bool sent = Dialogue(session, server, port, user, secret, recipient, subject, body, caFile);
  CopyToCallerBuffer(session.log(), logBuffer, logSize);
  return sent ? 1 : 0;
}

}  // namespace tarvolis::mail

extern "C" int smtp_send_native(const char* server, int port, const char* sender,
                                const char* password, const char* recipient, const char* subject,
                                const char* body, char* logBuffer, int logSize) {
  // The trust setting belongs to the installation, not to the call: the caller keeps the
  // library's nine-argument form and the private CA (when one is set) applies to every send.
  std::string caFile = tarvolis::TextToUtf8(tarvolis::Installation().Get("CaFile"));
  return tarvolis::mail::SmtpSend(server, port, sender, password, recipient, subject, body,
                                  logBuffer, logSize, caFile);
}
