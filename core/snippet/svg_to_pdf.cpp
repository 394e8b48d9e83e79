/*
 * Reads SVG with librsvg and draws it on a Cairo PDF surface that has the drawing's own size,
 * while the bytes collect in a string. Failures of either library leave as `Error`, with the
 * library's own message where there is one.
 */
#include "snippet/svg_to_pdf.h"

#include <cairo-pdf.h>
#include <librsvg/rsvg.h>

#include <memory>

#include "base/error.h"

namespace orvu {
namespace {

// Makes a width of "1in" 96 user units, and so a page 96 points wide.
constexpr double units_per_inch = 96;
constexpr double default_size = 100;

using Drawing = std::unique_ptr<RsvgHandle, decltype(&g_object_unref)>;

// Takes ownership of `error`, which may be null. The message is copied into the result before the
// error is freed.
std::string take_message(GError* error) {
  const std::unique_ptr<GError, decltype(&g_error_free)> owned(error, g_error_free);
  return owned ? owned->message : "unknown error";
}

Error invalid_svg(std::string_view reason) {
  return Error("The diagram isn't valid SVG: {}", reason);
}

Error conversion_failure(std::string_view reason) {
  return Error("The diagram couldn't be converted to PDF: {}", reason);
}

/// Without a base address, librsvg opens no other file.
Drawing read_drawing(std::string_view svg) {
  if (svg.empty()) throw invalid_svg("it is empty");
  GError* error = nullptr;
  Drawing drawing(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error),
      g_object_unref);
  if (!drawing) throw invalid_svg(take_message(error));
  rsvg_handle_set_dpi(drawing.get(), units_per_inch);
  return drawing;
}

RsvgRectangle page_of(const Drawing& drawing) {
  RsvgRectangle page{};
  // Fails when the width or height is missing or a percentage. The view box then gives the size:
  // "0 0 200 50" makes a page of 200 by 50. Without one, the page is 100 by 100.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(drawing.get(), &page.width, &page.height)) {
    gboolean has_view_box = false;
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(drawing.get(), nullptr, nullptr, nullptr, nullptr,
                                         &has_view_box, &view_box);
    page.width = has_view_box ? view_box.width : default_size;
    page.height = has_view_box ? view_box.height : default_size;
  }
  if (page.width <= 0 || page.height <= 0) throw invalid_svg("it has no size");
  return page;
}

cairo_status_t append_bytes(void* pdf, const unsigned char* bytes, unsigned size) {
  static_cast<std::string*>(pdf)->append(bytes, bytes + size);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string svg_to_pdf(std::string_view svg) {
  const Drawing drawing = read_drawing(svg);
  const RsvgRectangle page = page_of(drawing);
  // Declared before the surface so that it outlives it: if an exception ends the function early,
  // destroying the surface may still append bytes here.
  std::string pdf;
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_pdf_surface_create_for_stream(append_bytes, &pdf, page.width, page.height),
      cairo_surface_destroy);
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> canvas(cairo_create(surface.get()),
                                                                  cairo_destroy);
  GError* error = nullptr;
  if (!rsvg_handle_render_document(drawing.get(), canvas.get(), &page, &error)) {
    throw conversion_failure(take_message(error));
  }
  // Writes the rest of the PDF; until then the string is incomplete. Errors stick to the surface,
  // so one check afterwards covers the earlier writes, and success is zero.
  cairo_surface_finish(surface.get());
  if (const cairo_status_t status = cairo_surface_status(surface.get())) {
    throw conversion_failure(cairo_status_to_string(status));
  }
  return pdf;
}

}  // namespace orvu
