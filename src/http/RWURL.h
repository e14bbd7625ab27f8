// A URL, split into its components.
//
//   http://host:port/path?query                     also https
//   ftp://user:password@host:port/path;type=a
//   telnet://user:password@host:port/
//   file://host/path
//   nntp://host:port/group/article
//   news:group            or news:article@host
//   mailto:address
//
// Required are the host of ftp, telnet and nntp, the group of nntp, and the "/" after the host of
// file. Other components are optional, and empty if absent. Components are never decoded. In ftp
// and telnet URLs the user information ends at the last "@", so that a password may contain one.
//
// A URL is a plain value. Parsing never throws.
#pragma once

#include <string_view>

#include "foundation/RWCString.h"
#include "foundation/RWxmsg.h"

namespace orla {

class RWURL {
 public:
  /// An invalid URL without a text.
  RWURL() = default;
  /// Splits `url`. isValid() returns whether that succeeded.
  explicit RWURL(const RWCString& url);

  bool isValid() const noexcept { return valid_; }
  /// Why the URL is invalid, for example "HTTP url format unrecognized". Empty if it is valid.
  const RWCString& errorText() const noexcept { return errorText_; }
  /// The whole given text, also if the URL is invalid.
  const RWCString& text() const noexcept { return text_; }
  /// Returns true if the scheme is http or https, even if the rest of the URL is invalid.
  bool isHttpForm() const noexcept { return httpForm_; }

  /// In lower case, without the ":". If the scheme is unknown, this is the only component that is
  /// set. If the scheme is known but the rest of the URL is invalid, it is empty like all
  /// components.
  const RWCString& scheme() const noexcept { return parts_.scheme; }
  /// Unchanged. In http and https URLs, "user@" is part of it.
  const RWCString& host() const noexcept { return parts_.host; }
  /// Unchanged: it need not be a number, and is empty if absent.
  const RWCString& port() const noexcept { return parts_.port; }
  /// Without the "/" that ends the authority. The address of a mailto URL.
  const RWCString& path() const noexcept { return parts_.path; }
  /// http and https: the text after the first "?".
  const RWCString& query() const noexcept { return parts_.query; }
  const RWCString& user() const noexcept { return parts_.user; }
  const RWCString& password() const noexcept { return parts_.password; }
  /// ftp: the value of the parameter ";type=".
  const RWCString& type() const noexcept { return parts_.type; }
  /// news and nntp: the newsgroup.
  const RWCString& group() const noexcept { return parts_.group; }
  /// nntp: the number of the article. news: the part of its identifier before the "@".
  const RWCString& article() const noexcept { return parts_.article; }

 private:
  struct Parts {
    RWCString scheme, host, port, path, query, user, password, type, group, article;
  };

  void parse();
  void parseHttp(std::string_view rest);
  void parseFtp(std::string_view rest);
  void parseTelnet(std::string_view rest);
  void parseFile(std::string_view rest);
  void parseNntp(std::string_view rest);
  void parseNews(std::string_view rest);
  void parseMailto(std::string_view rest);
  void splitUserInformation(std::string_view& authority);
  void splitHostAndPort(std::string_view authority);
  void fail(const char* errorText);

  bool valid_ = false;
  bool httpForm_ = false;
  RWCString text_;
  RWCString errorText_;
  Parts parts_;
};

/// A URL cannot be used. RWURL itself never throws it, because isValid() reports the same.
class RWURLError : public RWExternalErr {
 public:
  explicit RWURLError(const RWCString& text) : RWExternalErr("RWURLError: " + text) {}
};

}  // namespace orla
