// A URL text split into its components.
//
//   http://host:port/path?query                     also https
//   ftp://user:password@host:port/path;type=a
//   telnet://user:password@host:port/
//   file://host/path
//   nntp://host:port/group/article
//   news:group            or news:article@host
//   mailto:address
//
// What must be there: the host of ftp, telnet and nntp, nntp's group, and the "/" behind file's host.
// All else is optional. What is absent is empty, and components are never decoded. In ftp and telnet
// the user information ends at the last "@", so that a password may hold one.
//
// A plain value; parsing never raises.
#pragma once

#include <string_view>

#include "foundation/RWCString.h"
#include "foundation/RWxmsg.h"

namespace orla {

class RWURL {
 public:
  /// An invalid URL without text.
  RWURL() = default;
  /// Splits `url`; isValid() tells whether that went well.
  explicit RWURL(const RWCString& url);

  bool isValid() const noexcept { return valid_; }
  /// Why the URL is invalid: "format unrecognized", "HTTP url format unrecognized", ...; empty for
  /// a valid one.
  const RWCString& errorText() const noexcept { return errorText_; }
  /// The whole text as it was given, kept also when the URL is invalid.
  const RWCString& text() const noexcept { return text_; }
  /// True when the scheme is http or https, even if the rest of the URL is invalid.
  bool isHttpForm() const noexcept { return httpForm_; }

  /// In lower case, without the ":". Of the components it alone survives a scheme that is unknown;
  /// a known scheme whose form does not fit clears it with the others.
  const RWCString& scheme() const noexcept { return parts_.scheme; }
  /// As written. For http and https "user@" stays part of it.
  const RWCString& host() const noexcept { return parts_.host; }
  /// As written: not checked to be a number, and no default is filled in.
  const RWCString& port() const noexcept { return parts_.port; }
  /// Without the "/" that ends the authority; the address of a mailto URL.
  const RWCString& path() const noexcept { return parts_.path; }
  /// http and https: what follows the first "?".
  const RWCString& query() const noexcept { return parts_.query; }
  const RWCString& user() const noexcept { return parts_.user; }
  const RWCString& password() const noexcept { return parts_.password; }
  /// ftp: the value of the parameter ";type=".
  const RWCString& type() const noexcept { return parts_.type; }
  /// news and nntp: the newsgroup.
  const RWCString& group() const noexcept { return parts_.group; }
  /// nntp: the article's number; news: the part of its identifier before the "@".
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

/// A URL that cannot be used. RWURL itself never raises it: it tells by isValid().
class RWURLError : public RWExternalErr {
 public:
  explicit RWURLError(const RWCString& text) : RWExternalErr("RWURLError: " + text) {}
};

}  // namespace orla
