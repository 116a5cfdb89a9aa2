/*
 * Encodes a QImage to JPEG in memory through libjpeg, one row at a time, and returns the bytes, or
 * an empty array if the image cannot be converted to RGB.
 */
#include "JpegTest.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

QByteArray enJpeg(const QImage& image, int qualite)
{
    const QImage rvb = image.convertToFormat(QImage::Format_RGB888);
    if (rvb.isNull())
        return {};
    jpeg_compress_struct info;
    jpeg_error_mgr erreur;
    info.err = jpeg_std_error(&erreur);  // images des tests : une erreur arrête le programme
    jpeg_create_compress(&info);
    unsigned char* tampon = nullptr;
    unsigned long taille = 0;
    jpeg_mem_dest(&info, &tampon, &taille);
    info.image_width = static_cast<JDIMENSION>(rvb.width());
    info.image_height = static_cast<JDIMENSION>(rvb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, qualite, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fetched one by one because QImage pads each to a multiple of 4 bytes; libjpeg
        // only reads them, hence the const_cast.
        JSAMPROW ligne = const_cast<uchar*>(rvb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &ligne, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer belongs to the caller, so it is copied, then freed.
    const QByteArray octets(reinterpret_cast<const char*>(tampon), static_cast<qsizetype>(taille));
    std::free(tampon);
    return octets;
}
