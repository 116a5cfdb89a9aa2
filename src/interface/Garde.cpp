/*
 * Runs a handler and turns the exceptions it catches into an error box, so the caller gets false
 * instead of an exception.
 */
#include "Garde.h"

#include "noyau/commun/Erreur.h"
#include "noyau/commun/Services.h"

#include <QString>

#include <exception>
#include <new>

namespace interface {

bool garder(const std::function<void()>& gestionnaire)
{
    QString message;
    try {
        gestionnaire();
        return true;
    } catch (const noyau::Erreur& erreur) {
        message = erreur.message();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stay ahead of the
        // general one.
        message = QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception& erreur) {
        message = QString::fromUtf8(erreur.what());
    }
    noyau::dialogues().message(noyau::TypeBoite::Erreur, noyau::Boutons::Ok, message);
    return false;
}

}  // namespace interface
