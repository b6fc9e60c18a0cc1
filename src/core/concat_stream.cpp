/*
 * Joins several files into one input stream. ConcatStreamBuf refills its own buffer from the
 * current source and moves to the next source only when a read returns nothing. ConcatIfStream
 * owns the opened files, the buffer built on their stream buffers, and the istream callers read,
 * and it releases them in the order that keeps each one's dependencies alive.
 */
#include "core/concat_stream.hpp"

#include <fstream>
#include <sstream>

#include "core/errors.hpp"

namespace dravo {

void throw_missing_input(const std::string& file) {
  std::ostringstream message;
  message << "Input file '" << file << "' does not exist!" << std::endl;
  throw InvalidParameterError(message.str());
}

ConcatStreamBuf::ConcatStreamBuf(std::vector<std::streambuf*> sources)
    : sources_(std::move(sources)) {
  // The get area starts empty, so the first read calls underflow.
  setg(buffer_, buffer_, buffer_);
}

ConcatStreamBuf::~ConcatStreamBuf() = default;

ConcatStreamBuf::int_type ConcatStreamBuf::underflow() {
  // If characters remain in the buffer, the next one is returned without reading any source.
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  while (current_ < sources_.size()) {
    const std::streamsize count =
        sources_[current_]->sgetn(buffer_, static_cast<std::streamsize>(kBufferSize));
    // A short read still counts as data. Only a read of zero characters moves to the next source.
    if (count > 0) {
      setg(buffer_, buffer_, buffer_ + count);
      return traits_type::to_int_type(*gptr());
    }
    ++current_;
  }
  // Once every source is drained, the get area stays empty and each later call returns eof at
  // once, because current_ stays at the end.
  setg(buffer_, buffer_, buffer_);
  return traits_type::eof();
}

ConcatIfStream::ConcatIfStream(std::vector<std::string> files) {
  for (const std::string& file : files) {
    auto stream = std::make_unique<std::ifstream>(file);
    // All files are opened before any reading, so a missing file fails construction before
    // anything is read.
    if (!stream->is_open()) throw_missing_input(file);
    files_.push_back(std::move(stream));
  }
  std::vector<std::streambuf*> sources;
  // The sources are the files' own stream buffers, which stay owned by files_.
  for (const auto& stream : files_) sources.push_back(stream->rdbuf());
  concat_buf_ = std::make_unique<ConcatStreamBuf>(std::move(sources));
  input_ = std::make_unique<std::istream>(concat_buf_.get());
}

ConcatIfStream::~ConcatIfStream() {
  // The reader is released before the buffer it reads from, and the buffer before the files whose
  // buffers it reads.
  input_.reset();
  concat_buf_.reset();
  for (auto& stream : files_) stream.reset();
}

}  // namespace dravo
