// Échec d'une opération de fichier ou d'une conversion de nombre non testée par la
// routine qui la fait : il termine le gestionnaire en cours et s'affiche dans la
// boîte d'erreur standard de l'application.
#pragma once

#include <QString>

#include <stdexcept>

namespace noyau {

class Erreur : public std::runtime_error {
public:
    explicit Erreur(const QString& message);
    QString message() const;
};

// Conversion d'un texte en entier 32 bits (blancs de tête, signe, chiffres décimaux) ;
// lève Erreur « 'texte' n'est pas une valeur entière correcte » sinon.
int enEntier(const QString& texte);

}  // namespace noyau
