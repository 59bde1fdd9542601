/*
 * Dispatches requests by the text before "://" to the registered factory. The created handler
 * answers ProcessRequest, and the body is then pulled in ReadBufferSize pieces until the announced
 * length arrives or a read fails or brings nothing. Issue runs Start and ReadAll back to back;
 * tests that need several requests open at once call the two halves themselves. A request carries
 * post data only when it was given a body. The message loop only counts passes, lowers Pending and
 * runs OnPass.
 */
#include "support/FakeEngine.h"

#include <algorithm>
#include <cstring>

namespace {

class TFakePostDataElement : public ICefPostDataElement {
 public:
  explicit TFakePostDataElement(std::string Bytes) : FBytes(std::move(Bytes)) {}
  std::size_t GetBytesCount() const override { return FBytes.size(); }
  // Copies from the start of the element, at most Size bytes: for 10 stored bytes and Size 4, the
  // first 4 are copied and 4 is returned.
  std::size_t GetBytes(std::size_t Size, void* Bytes) const override {
    const std::size_t Count = std::min(Size, FBytes.size());
    std::memcpy(Bytes, FBytes.data(), Count);
    return Count;
  }

 private:
  std::string FBytes;
};

class TFakePostData : public ICefPostData {
 public:
  explicit TFakePostData(const std::vector<std::string>& Elements) {
    for (const std::string& Bytes : Elements) {
      FElements.push_back(std::make_shared<TFakePostDataElement>(Bytes));
    }
  }
  std::size_t GetElementCount() const override { return FElements.size(); }
  // An index past the end gives nullptr rather than throwing.
  std::shared_ptr<ICefPostDataElement> GetElement(std::size_t Index) const override {
    return Index < FElements.size() ? FElements[Index] : nullptr;
  }

 private:
  std::vector<std::shared_ptr<ICefPostDataElement>> FElements;
};

}  // namespace

std::shared_ptr<ICefPostData> MakeFakePostData(const std::vector<std::string>& Elements) {
  return std::make_shared<TFakePostData>(Elements);
}

TFakeRequest::TFakeRequest(std::string Url, std::optional<std::string> Body)
    : FUrl(std::move(Url)) {
  // An empty Body still makes post data with one empty element, so GetMethod reports "POST".
  if (Body) FPostData = MakeFakePostData({*Body});
}

bool TFakeEngine::RegisterScheme(const std::string& SchemeName, const std::string& HostName,
                                 bool IsStandard,
                                 std::shared_ptr<ICefSchemeHandlerFactory> Factory) {
  if (!Factory) return false;
  // A second registration of the same scheme name replaces the first.
  FSchemes[SchemeName] = TRegistration{HostName, IsStandard, std::move(Factory)};
  return true;
}

bool TFakeEngine::RegisterExtension(const std::string& Name, const std::string& Code,
                                    std::shared_ptr<ICefv8Handler> Handler) {
  if (!AcceptExtensions) return false;
  Extensions.push_back({Name, Code, std::move(Handler)});
  return true;
}

void TFakeEngine::DoMessageLoopWork() {
  ++Passes;
  // Pending stops at 0, so HasPendingWork turns false after that many passes.
  if (Pending > 0) --Pending;
  if (OnPass) OnPass();
}

TFakeAnswer TFakeEngine::Issue(const std::string& Url, std::optional<std::string> Body) {
  return Issue(std::make_shared<TFakeRequest>(Url, std::move(Body)));
}

TFakeAnswer TFakeEngine::Issue(const std::shared_ptr<TFakeRequest>& Request) {
  TFakeInFlight InFlight = Start(Request);
  ReadAll(InFlight);
  return InFlight.Answer;
}

TFakeInFlight TFakeEngine::Start(const std::shared_ptr<TFakeRequest>& Request) {
  TFakeInFlight InFlight;
  InFlight.Request = Request;
  const std::string Url = Request->GetUrl();
  const std::size_t Marker = Url.find("://");
  const auto Scheme = FSchemes.find(Url.substr(0, Marker == std::string::npos ? 0 : Marker));
  if (Marker == std::string::npos || Scheme == FSchemes.end()) return InFlight;
  InFlight.Handler = Scheme->second.Factory->Create(Scheme->first, *Request);
  // A factory that creates no handler leaves Handled false, and ReadAll then reads nothing.
  if (!InFlight.Handler) return InFlight;
  InFlight.Answer.Handled = InFlight.Handler->ProcessRequest(*Request, InFlight.Answer.MimeType,
                                                             InFlight.Answer.ResponseLength);
  return InFlight;
}

void TFakeEngine::ReadAll(TFakeInFlight& InFlight) {
  // An unhandled answer keeps an empty Body and ReadCalls 0.
  if (!InFlight.Handler || !InFlight.Answer.Handled) return;
  TFakeAnswer& Answer = InFlight.Answer;
  // Read until the announced length has come, or until a read brings nothing.
  while (Answer.ResponseLength < 0 ||
         Answer.Body.size() < static_cast<std::size_t>(Answer.ResponseLength)) {
    char Buffer[ReadBufferSize];
    std::int32_t BytesRead = 0;
    ++Answer.ReadCalls;
    // With ResponseLength 10, reads bring 7 and then 3 bytes, giving 2 calls. With -1 the loop
    // runs until a failing or empty read, and that last read is counted too.
    if (!InFlight.Handler->ReadResponse(Buffer, ReadBufferSize, BytesRead)) break;
    if (BytesRead <= 0) break;
    // A handler reporting more bytes than the buffer holds is clamped to ReadBufferSize.
    Answer.Body.append(Buffer, static_cast<std::size_t>(std::min(BytesRead, ReadBufferSize)));
  }
}

// The reference is taken before ownership moves to the engine, which then keeps the object alive.
TFakeEngine& InstallFakeEngine() {
  auto Engine = std::make_unique<TFakeEngine>();
  TFakeEngine& Result = *Engine;
  CefSetEngine(std::move(Engine));
  return Result;
}
