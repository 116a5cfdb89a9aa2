#include "ImageJpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace interface {

namespace {

// Gestion d'erreur de libjpeg : une erreur fatale revient au point de reprise au lieu de
// terminer le programme ; les messages ne sont pas affichés.
struct GestionErreur {
    jpeg_error_mgr base;
    std::jmp_buf reprise;
};

[[noreturn]] void erreurFatale(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<GestionErreur*>(info->err)->reprise, 1);
}

void messageMuet(j_common_ptr) {}

// CMYK d'Adobe (valeurs inversées) vers RVB.
void cmjnVersRvb(const JSAMPLE* cmjn, QRgb* rvb, JDIMENSION largeur)
{
    const auto composante = [&](JDIMENSION x, int c) { return cmjn[4 * x + c] * cmjn[4 * x + 3] / 255; };
    for (JDIMENSION x = 0; x < largeur; ++x)
        rvb[x] = qRgb(composante(x, 0), composante(x, 1), composante(x, 2));
}

// Ordre des octets d'un pixel de QImage::Format_RGB32 (0xffRRGGBB dans un mot de 32 bits) : la
// bibliothèque écrit directement le format que l'affichage emploie, sans conversion ensuite.
constexpr J_COLOR_SPACE EspaceRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Décodage proprement dit. Entre setjmp et un éventuel longjmp, aucun objet C++ local n'est
// construit ni modifié : l'image est écrite par pointeur dans l'objet de l'appelant.
bool decoder(const uchar* donnees, unsigned long taille, QImage* image)
{
    jpeg_decompress_struct info;
    GestionErreur erreur;
    info.err = jpeg_std_error(&erreur.base);
    erreur.base.error_exit = erreurFatale;
    erreur.base.output_message = messageMuet;
    if (setjmp(erreur.reprise)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, donnees, taille);
    jpeg_read_header(&info, TRUE);
    const bool cmjn = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmjn ? JCS_CMYK : EspaceRgb32;
    jpeg_start_decompress(&info);
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Ligne de travail CMJN allouée par libjpeg, libérée avec elle.
    JSAMPARRAY ligneCmjn =
        cmjn ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1) : nullptr;
    while (info.output_scanline < info.output_height) {
        uchar* ligne = image->scanLine(static_cast<int>(info.output_scanline));
        if (cmjn) {
            jpeg_read_scanlines(&info, ligneCmjn, 1);
            cmjnVersRvb(ligneCmjn[0], reinterpret_cast<QRgb*>(ligne), info.output_width);
        } else {
            JSAMPROW destination = ligne;
            jpeg_read_scanlines(&info, &destination, 1);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool estJpeg(QByteArrayView octets)
{
    return octets.size() >= 3 && static_cast<uchar>(octets[0]) == 0xFF && static_cast<uchar>(octets[1]) == 0xD8 &&
           static_cast<uchar>(octets[2]) == 0xFF;
}

QImage decoderImageJpeg(QByteArrayView octets)
{
    QImage image;
    if (octets.isEmpty() || !decoder(reinterpret_cast<const uchar*>(octets.data()), static_cast<unsigned long>(octets.size()), &image))
        return QImage();
    return image;
}

}  // namespace interface
