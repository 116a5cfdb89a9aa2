# Lancé par « cmake -P » avec SOURCE (le projet), DOSSIER (ses essais) et GENERATEUR : configure le
# projet pour la publication, tests et bancs d'essai exclus, avec chaque jeu de réglages, et vérifie
# l'issue et ce que cmake en dit.

# essayer(nom TRUE|FALSE TEXTES texte... [REGLAGES -D...]) : configure dans DOSSIER/`nom` ; la
# configuration doit réussir (TRUE) ou échouer (FALSE), et sa sortie contenir chacun des textes.
function(essayer nom reussite)
  cmake_parse_arguments(E "" "" "TEXTES;REGLAGES" ${ARGN})
  set(binaire "${DOSSIER}/${nom}")
  file(REMOVE_RECURSE "${binaire}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${binaire}" -G "${GENERATEUR}" -DONDREL_PUBLICATION=ON -DONDREL_TESTS=OFF
            -DONDREL_BENCH=OFF ${E_REGLAGES}
    RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  file(REMOVE_RECURSE "${binaire}")
  # cmake coupe les longs messages en lignes : les blancs sont ramenés à un seul pour comparer.
  string(REGEX REPLACE "[ \t\r\n]+" " " sortie "${sortie}")
  if(code EQUAL 0)
    set(reussie TRUE)
  else()
    set(reussie FALSE)
  endif()
  if(NOT reussie STREQUAL reussite)
    message(FATAL_ERROR "${nom} : configuration réussie ${reussie}, attendu ${reussite}. Sortie de cmake :\n${sortie}")
  endif()
  foreach(texte IN LISTS E_TEXTES)
    string(FIND "${sortie}" "${texte}" position)
    if(position EQUAL -1)
      message(FATAL_ERROR "${nom} : « ${texte} » manque à la sortie de cmake :\n${sortie}")
    endif()
  endforeach()
endfunction()

file(STRINGS "${SOURCE}/examples/cle-demo/cle-demo.pub" cle_demo REGEX "^RW")

# Sans clé de l'éditeur ni démonstration demandée : refus, qui dit quoi donner.
essayer(sans-cle FALSE TEXTES
  "Construction pour la publication sans clé de l'éditeur des mises à jour. Donnez sa clé publique (ligne base64 du fichier .pub) : -DONDREL_CLE_PUBLIQUE_1=RW..."
  "ou demandez une construction de démonstration, qui ne croit que les serveurs de mise à jour locaux : -DONDREL_DEMO=ON.")
# La clé de démonstration passée pour celle de l'éditeur : refus.
essayer(cle-demo FALSE TEXTES "ONDREL_CLE_PUBLIQUE_1 est la clé de démonstration" REGLAGES "-DONDREL_CLE_PUBLIQUE_1=${cle_demo}")
# La démonstration demandée par son nom : configurée, et dite haut.
essayer(demo TRUE TEXTES "CMake Warning" "CONSTRUCTION DE DÉMONSTRATION" REGLAGES -DONDREL_DEMO=ON)
