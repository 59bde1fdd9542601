// One request of a registered scheme, from the engine's side: a new handler from the factory,
// ProcessRequest, the body read through ReadResponse, and the answer WebKit is given. Errors
// raised by the handler end here: shown through the error display, the request finished with an
// error.
#include <libsoup/soup.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/webkit/Navigation.h"
#include "engine/webkit/WebKitAdapter.h"

namespace {

class TBytesPostDataElement : public ICefPostDataElement {
 public:
  explicit TBytesPostDataElement(std::vector<char> Bytes) : FBytes(std::move(Bytes)) {}
  std::size_t GetBytesCount() const override { return FBytes.size(); }
  std::size_t GetBytes(std::size_t Size, void* Bytes) const override {
    std::size_t Count = std::min(Size, FBytes.size());
    std::copy_n(FBytes.data(), Count, static_cast<char*>(Bytes));
    return Count;
  }

 private:
  std::vector<char> FBytes;
};

class TSingleElementPostData : public ICefPostData {
 public:
  explicit TSingleElementPostData(std::shared_ptr<ICefPostDataElement> Element)
      : FElement(std::move(Element)) {}
  std::size_t GetElementCount() const override { return 1; }
  std::shared_ptr<ICefPostDataElement> GetElement(std::size_t Index) const override {
    return Index == 0 ? FElement : nullptr;
  }

 private:
  std::shared_ptr<ICefPostDataElement> FElement;
};

std::vector<char> ReadAll(GInputStream* Stream) {
  std::vector<char> Bytes;
  char Buffer[16384];
  for (;;) {
    GError* Error = nullptr;
    gssize Count = g_input_stream_read(Stream, Buffer, sizeof Buffer, nullptr, &Error);
    if (Count < 0) {
      TGErrorPtr Owned(Error);
      throw std::runtime_error(std::string("Cannot read the request body: ") + Owned->message);
    }
    if (Count == 0) break;
    Bytes.insert(Bytes.end(), Buffer, Buffer + Count);
  }
  return Bytes;
}

// The request as the handler sees it; the body, when there is one, is the one post-data element.
class TWebKitRequest : public ICefRequest {
 public:
  explicit TWebKitRequest(WebKitURISchemeRequest* Request)
      : FUrl(webkit_uri_scheme_request_get_uri(Request)) {
    const char* Method = webkit_uri_scheme_request_get_http_method(Request);
    FMethod = Method != nullptr ? Method : "GET";
    if (GInputStream* Body = webkit_uri_scheme_request_get_http_body(Request)) {
      auto Owned = AdoptGObject(Body);
      FPostData = std::make_shared<TSingleElementPostData>(
          std::make_shared<TBytesPostDataElement>(ReadAll(Body)));
    }
  }
  std::string GetUrl() const override { return FUrl; }
  std::string GetMethod() const override { return FMethod; }
  std::shared_ptr<ICefPostData> GetPostData() const override { return FPostData; }

 private:
  std::string FUrl;
  std::string FMethod;
  std::shared_ptr<ICefPostData> FPostData;
};

std::string RequestOrigin(WebKitURISchemeRequest* Request) {
  SoupMessageHeaders* Headers = webkit_uri_scheme_request_get_http_headers(Request);
  if (Headers == nullptr) return {};
  const char* Origin = soup_message_headers_get_one(Headers, "Origin");
  return Origin != nullptr ? Origin : "";
}

std::string ContentType(const std::string& Mime) {
  std::string Lower(Mime);
  std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                 [](unsigned char C) { return static_cast<char>(g_ascii_tolower(C)); });
  // Without a declared charset WebKit decodes pages as windows-1252.
  if (Lower == "text/html") return Mime + "; charset=utf-8";
  return Mime;
}

// Reads the whole body: until the announced length is reached (when one was given), or the
// handler reports no more bytes.
std::string ReadBody(ICefSchemeHandler& Handler, std::int32_t ResponseLength) {
  std::string Body;
  if (ResponseLength > 0) Body.reserve(static_cast<std::size_t>(ResponseLength));
  std::vector<char> Buffer(32768);
  while (ResponseLength < 0 || Body.size() < static_cast<std::size_t>(ResponseLength)) {
    std::int32_t BytesRead = 0;
    if (!Handler.ReadResponse(Buffer.data(), static_cast<std::int32_t>(Buffer.size()), BytesRead))
      break;
    if (BytesRead <= 0) break;
    Body.append(Buffer.data(), static_cast<std::size_t>(std::min<std::int32_t>(
                                   BytesRead, static_cast<std::int32_t>(Buffer.size()))));
  }
  if (ResponseLength >= 0 && Body.size() > static_cast<std::size_t>(ResponseLength))
    Body.resize(static_cast<std::size_t>(ResponseLength));
  return Body;
}

}  // namespace

void FinishWithError(WebKitURISchemeRequest* Request, const std::string& Message) {
  TGErrorPtr Error(
      g_error_new_literal(g_quark_from_static_string("ordwell-engine"), 1, Message.c_str()));
  webkit_uri_scheme_request_finish_error(Request, Error.get());
}

void FinishWithAnswer(WebKitURISchemeRequest* Request, unsigned Status, const std::string& Mime,
                      std::string Body) {
  GBytes* Bytes = g_bytes_new(Body.data(), Body.size());
  auto Stream = AdoptGObject(g_memory_input_stream_new_from_bytes(Bytes));
  g_bytes_unref(Bytes);
  auto Response =
      AdoptGObject(webkit_uri_scheme_response_new(Stream.get(), static_cast<gint64>(Body.size())));
  webkit_uri_scheme_response_set_status(Response.get(), Status,
                                        Status == 204 ? "No Content" : "OK");
  if (!Mime.empty())
    webkit_uri_scheme_response_set_content_type(Response.get(), ContentType(Mime).c_str());
  // Pages of one of the two schemes read answers of the other (fetch); nobody else may.
  std::string Origin = RequestOrigin(Request);
  if (IsOwnOrigin(Origin)) {
    SoupMessageHeaders* Headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(Headers, "Access-Control-Allow-Origin", Origin.c_str());
    webkit_uri_scheme_response_set_http_headers(Response.get(), Headers);  // takes it
  }
  webkit_uri_scheme_request_finish_with_response(Request, Response.get());
}

void AnswerSchemeRequest(WebKitURISchemeRequest* Request, ICefSchemeHandlerFactory& Factory,
                         const std::string& SchemeName) {
  std::string Failure;
  try {
    TWebKitRequest CefRequest(Request);
    std::shared_ptr<ICefSchemeHandler> Handler = Factory.Create(SchemeName, CefRequest);
    std::string MimeType;
    std::int32_t ResponseLength = -1;
    if (!Handler || !Handler->ProcessRequest(CefRequest, MimeType, ResponseLength)) {
      // Not handled: a navigation keeps the page shown (the view's load-failed handler).
      FinishWithError(Request, "The request was not handled");
      return;
    }
    if (MimeType.empty() && ResponseLength <= 0) {
      // Handled without a body: 204, which the view ignores for the main frame.
      FinishWithAnswer(Request, 204, "", {});
      return;
    }
    std::string Body = ReadBody(*Handler, ResponseLength);
    FinishWithAnswer(Request, 200, MimeType.empty() ? "application/octet-stream" : MimeType,
                     std::move(Body));
    return;
  } catch (const std::exception& E) {
    Failure = E.what();
  } catch (...) {
    Failure =
        "Unknown error while answering " + std::string(webkit_uri_scheme_request_get_uri(Request));
  }
  // Finish first: the error box runs a nested loop, and WebKit need not wait for it.
  FinishWithError(Request, Failure);
  CefShowError(Failure);
}
