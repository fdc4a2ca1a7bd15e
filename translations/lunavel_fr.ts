<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ItemRefusal</name>
    <message>
        <source>Sorry, the path of this item holds a backslash (\), which cannot be saved.</source>
        <translation>Désolé, le chemin de cet élément contient une barre oblique inversée (\), qui ne peut pas être enregistrée.</translation>
    </message>
    <message>
        <source>Sorry, the path of this item holds a character that cannot be saved, such as a control character.</source>
        <translation>Désolé, le chemin de cet élément contient un caractère qui ne peut pas être enregistré, comme un caractère de contrôle.</translation>
    </message>
</context>
<context>
    <name>ItemTypes</name>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Opens at login</source>
        <translation>S&apos;ouvre à la connexion</translation>
    </message>
    <message>
        <source>Switched off</source>
        <translation>Désactivé</translation>
    </message>
</context>
<context>
    <name>StartupApplications</name>
    <message>
        <source>Startup Applications could not be opened.</source>
        <translation>Les applications au démarrage n&apos;ont pas pu être ouvertes.</translation>
    </message>
    <message>
        <source>You can open this folder in your file manager yourself:</source>
        <translation>Vous pouvez ouvrir vous-même ce dossier dans votre gestionnaire de fichiers :</translation>
    </message>
</context>
<context>
    <name>Takeover</name>
    <message>
        <source>Not all of your startup applications could be given back to the desktop.</source>
        <translation>Vos applications au démarrage n&apos;ont pas pu être toutes rendues au bureau.</translation>
    </message>
    <message>
        <source>Your startup applications have been given back to the desktop.</source>
        <translation>Vos applications au démarrage ont été rendues au bureau.</translation>
    </message>
    <message>
        <source>Your list stays saved in Lunavel.</source>
        <translation>Votre liste reste enregistrée dans Lunavel.</translation>
    </message>
    <message>
        <source>The setup could not be finished.</source>
        <translation>La configuration n&apos;a pas pu être terminée.</translation>
    </message>
    <message>
        <source>Lunavel: open my applications</source>
        <translation>Lunavel : ouvrir mes applications</translation>
    </message>
    <message>
        <source>Lunavel&apos;s setup was not finished.</source>
        <translation>La configuration de Lunavel n&apos;a pas été terminée.</translation>
    </message>
    <message>
        <source>Finish it so that Lunavel opens your list at every login, or give your startup applications back to the desktop so that it opens them as before.</source>
        <translation>Terminez-la pour que Lunavel ouvre votre liste à chaque ouverture de session, ou rendez vos applications au démarrage au bureau pour qu&apos;il les ouvre comme avant.</translation>
    </message>
    <message>
        <source>Finish the setup</source>
        <translation>Terminer la configuration</translation>
    </message>
    <message>
        <source>Give back to the desktop</source>
        <translation>Rendre au bureau</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Lunavel&apos;s list is gone: your startup applications have been given back to the desktop, and the wizard can take them over again.</source>
        <translation>La liste de Lunavel a disparu : vos applications au démarrage ont été rendues au bureau, et l&apos;assistant peut les reprendre.</translation>
    </message>
    <message>
        <source>Lunavel&apos;s list is gone, and not all of your startup applications could be given back to the desktop.</source>
        <translation>La liste de Lunavel a disparu, et vos applications au démarrage n&apos;ont pas pu être toutes rendues au bureau.</translation>
    </message>
    <message>
        <source>Your session also starts this application itself; Lunavel leaves it to the session.</source>
        <translation>Votre session ouvre aussi cette application elle-même ; Lunavel la lui laisse.</translation>
    </message>
    <message>
        <source>Your session also starts applications of your list itself.</source>
        <translation>Votre session ouvre aussi elle-même des applications de votre liste.</translation>
    </message>
    <message>
        <source>They have put their own entry back among the startup applications. Lunavel leaves them to the session, which neither hides them nor keeps your order. Turn these entries off so that Lunavel opens them?

</source>
        <translation>Elles ont remis leur propre entrée dans les applications au démarrage. Lunavel les laisse à la session, qui ne les masque pas et ne suit pas votre ordre. Désactiver ces entrées pour que Lunavel les ouvre ?

</translation>
    </message>
    <message>
        <source>Turn off</source>
        <translation>Désactiver</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Pas maintenant</translation>
    </message>
    <message>
        <source>The startup applications could not be turned off.</source>
        <translation>Les applications au démarrage n&apos;ont pas pu être désactivées.</translation>
    </message>
    <message>
        <source>Give your startup applications back to the desktop?</source>
        <translation>Rendre vos applications au démarrage au bureau ?</translation>
    </message>
    <message>
        <source>Lunavel turns back on every startup application it turned off and removes its launcher. Your list stays saved.</source>
        <translation>Lunavel réactive chaque application au démarrage qu&apos;il a désactivée et retire son lanceur. Votre liste reste enregistrée.</translation>
    </message>
    <message>
        <source>Give back</source>
        <translation>Rendre au bureau</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Lunavel&apos;s launcher could not be registered.</source>
        <translation>Le lanceur de Lunavel n&apos;a pas pu être inscrit.</translation>
    </message>
    <message>
        <source>Your desktop&apos;s startup applications are still turned off, and the launcher that replaced them is not registered.</source>
        <translation>Les applications au démarrage de votre bureau sont toujours désactivées, et le lanceur qui les remplace n&apos;est pas inscrit au démarrage de votre session.</translation>
    </message>
    <message>
        <source>At the next login none of them would open. Give them back to the desktop now, or register Lunavel&apos;s launcher again.</source>
        <translation>À la prochaine ouverture de session, aucune ne s&apos;ouvrirait. Rendez-les au bureau maintenant, ou inscrivez de nouveau le lanceur de Lunavel.</translation>
    </message>
    <message>
        <source>Give back now</source>
        <translation>Rendre au bureau maintenant</translation>
    </message>
    <message>
        <source>Register the launcher again</source>
        <translation>Inscrire de nouveau le lanceur</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>The update server did not answer in time.</source>
        <translation>Le serveur des mises à jour n&apos;a pas répondu à temps.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not a version number.</source>
        <translation>La réponse du serveur des mises à jour n&apos;est pas un numéro de version.</translation>
    </message>
    <message>
        <source>The update server sends to another address.</source>
        <translation>Le serveur des mises à jour renvoie vers une autre adresse.</translation>
    </message>
    <message>
        <source>The update server answered with HTTP error %1.</source>
        <translation>Le serveur des mises à jour a répondu par l&apos;erreur HTTP %1.</translation>
    </message>
    <message>
        <source>The secure connection to the update server failed.</source>
        <translation>La connexion sécurisée au serveur des mises à jour a échoué.</translation>
    </message>
    <message>
        <source>The update server cannot be reached.</source>
        <translation>Le serveur des mises à jour est injoignable.</translation>
    </message>
    <message>
        <source>The check for updates could not be completed.</source>
        <translation>La recherche de mises à jour n&apos;a pas pu aboutir.</translation>
    </message>
    <message>
        <source>You have the latest version.</source>
        <translation>Vous avez la dernière version à jour.</translation>
    </message>
    <message>
        <source>A newer version (%1) is available.</source>
        <translation>Une version plus récente (%1) est disponible.</translation>
    </message>
    <message>
        <source>You are currently using version %1.</source>
        <translation>Vous utilisez actuellement la version %1.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>This installation of Lunavel lacks its update check.</source>
        <translation>Il manque à cette installation de Lunavel sa recherche de mises à jour.</translation>
    </message>
</context>
<context>
    <name>WebSite</name>
    <message>
        <source>The web site could not be opened.</source>
        <translation>Le site web n&apos;a pas pu être ouvert.</translation>
    </message>
</context>
<context>
    <name>lunavel::AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Click here to visit our web site</source>
        <translation>Cliquez ici pour visiter notre site web</translation>
    </message>
    <message>
        <source>© 2026 The Lunavel developers
Free software, with no warranty.
Licence: GNU GPL version 3 or later</source>
        <translation>© 2026 Les développeurs de Lunavel
Logiciel libre, sans aucune garantie.
Licence : GNU GPL version 3 ou ultérieure</translation>
    </message>
</context>
<context>
    <name>lunavel::App</name>
    <message>
        <source>The file lunavel.xql could not be read; the list stays empty.

</source>
        <translation>Le fichier lunavel.xql n&apos;a pas pu être lu ; la liste reste vide.

</translation>
    </message>
    <message>
        <source>Your changes could not be saved. Lunavel stays open so that you can save them again.</source>
        <translation>Les modifications n&apos;ont pas pu être enregistrées. Lunavel reste ouvert pour que vous puissiez les enregistrer à nouveau.</translation>
    </message>
    <message>
        <source>Do you want to save changes before exiting?</source>
        <translation>Voulez-vous enregistrer les modifications avant de quitter ?</translation>
    </message>
    <message>
        <source>If you do not save them, your changes will be lost.</source>
        <translation>Si vous ne les enregistrez pas, vos modifications seront perdues.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>XML error: %1</source>
        <translation>Erreur XML : %1</translation>
    </message>
</context>
<context>
    <name>lunavel::ApplicationChooser</name>
    <message>
        <source>Select one of these applications...</source>
        <translation>Sélectionnez une de ces applications...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Applications (*)</source>
        <translation>Applications (*)</translation>
    </message>
</context>
<context>
    <name>lunavel::ApplicationPicker</name>
    <message>
        <source>%1 (in the list)</source>
        <translation>%1 (dans la liste)</translation>
    </message>
    <message>
        <source>Add an application</source>
        <translation>Ajouter une application</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>&amp;Other file…</source>
        <translation>&amp;Autre fichier…</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Co&amp;mmand…</source>
        <translation>Co&amp;mmande…</translation>
    </message>
</context>
<context>
    <name>lunavel::CommandDialog</name>
    <message>
        <source>Add a command</source>
        <translation>Ajouter une commande</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
</context>
<context>
    <name>lunavel::CommandFields</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Ligne de commande</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Nom :</translation>
    </message>
    <message>
        <source>&amp;Command line:</source>
        <translation>&amp;Ligne de commande :</translation>
    </message>
    <message>
        <source>The program, then its arguments, separated by spaces. Put an argument that holds spaces in double quotes. The line runs as it is written, without a shell.</source>
        <translation>Le programme, puis ses arguments, séparés par des espaces. Mettez entre guillemets doubles un argument qui contient des espaces. La ligne s&apos;exécute telle qu&apos;elle est écrite, sans shell.</translation>
    </message>
    <message>
        <source>Please give the command a name.</source>
        <translation>Veuillez donner un nom à la commande.</translation>
    </message>
    <message>
        <source>The command could not be kept.</source>
        <translation>La commande n&apos;a pas pu être gardée.</translation>
    </message>
    <message>
        <source>Please type the command line: the program to run, then its arguments.</source>
        <translation>Veuillez taper la ligne de commande : le programme à lancer, puis ses arguments.</translation>
    </message>
    <message>
        <source>A double quote of the command line is not closed.</source>
        <translation>Un guillemet double de la ligne de commande n&apos;est pas fermé.</translation>
    </message>
    <message>
        <source>Please name the program alone, or by its full path starting with /.</source>
        <translation>Veuillez nommer le programme seul, ou par son chemin complet commençant par /.</translation>
    </message>
    <message>
        <source>This program cannot be found.</source>
        <translation>Ce programme est introuvable.</translation>
    </message>
</context>
<context>
    <name>lunavel::ItemListBox</name>
    <message>
        <source>Properties…</source>
        <translation>Propriétés…</translation>
    </message>
</context>
<context>
    <name>lunavel::ItemPropertiesDialog</name>
    <message>
        <source>Properties of %1</source>
        <translation>Propriétés de %1</translation>
    </message>
    <message>
        <source>&amp;Hide its windows when it opens</source>
        <translation>&amp;Masquer ses fenêtres à l&apos;ouverture</translation>
    </message>
    <message>
        <source> s</source>
        <comment>seconds</comment>
        <translation> s</translation>
    </message>
    <message>
        <source>Delay before it opens, in seconds</source>
        <translation>Délai avant l&apos;ouverture, en secondes</translation>
    </message>
    <message>
        <source>&amp;Wait for its window before opening the next</source>
        <translation>&amp;Attendre sa fenêtre avant d&apos;ouvrir le suivant</translation>
    </message>
    <message>
        <source>The items after it open once its first window is there, or after 10 seconds.</source>
        <translation>Les éléments suivants s&apos;ouvrent dès que sa première fenêtre est là, ou au bout de 10 secondes.</translation>
    </message>
    <message>
        <source>&amp;Delay before it opens:</source>
        <translation>&amp;Délai avant l&apos;ouverture :</translation>
    </message>
</context>
<context>
    <name>lunavel::MainMenuBar</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Rechercher les mises à jour...</translation>
    </message>
    <message>
        <source>Give back to the desktop…</source>
        <translation>Rendre au bureau…</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>C&amp;ouper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Co&amp;ller</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Su&amp;pprimer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
</context>
<context>
    <name>lunavel::Window1</name>
    <message>
        <source>Sorry, an identical item is already present!</source>
        <translation>Désolé, un élément identique est déjà présent !</translation>
    </message>
    <message>
        <source>Sorry, this item is not an application!</source>
        <translation>Désolé, cet élément n&apos;est pas une application !</translation>
    </message>
    <message>
        <source>Sorry, only apps are accepted!</source>
        <translation>Désolé, seules les applications sont acceptées !</translation>
    </message>
    <message>
        <source>Please select an item first.</source>
        <translation>Veuillez préalablement sélectionner un élément.</translation>
    </message>
    <message>
        <source>Application not found!</source>
        <translation>Application non trouvée !</translation>
    </message>
    <message>
        <source>The application could not be opened.</source>
        <translation>L&apos;application n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The list was changed outside Lunavel since it was opened or last saved.</source>
        <translation>La liste a été modifiée en dehors de Lunavel depuis son ouverture ou son dernier enregistrement.</translation>
    </message>
    <message>
        <source>Reload shows the list as it is now and drops your changes. Overwrite saves your list in its place. Cancel keeps your changes without saving them.</source>
        <translation>Recharger affiche la liste telle qu&apos;elle est maintenant et abandonne vos modifications. Écraser enregistre votre liste à sa place. Annuler garde vos modifications sans les enregistrer.</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recharger</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Écraser</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The list could not be reloaded; your changes stay unsaved.</source>
        <translation>La liste n&apos;a pas pu être rechargée ; vos modifications restent non enregistrées.</translation>
    </message>
    <message>
        <source>The items could not be saved to the file lunavel.xql.</source>
        <translation>Les éléments n&apos;ont pas pu être enregistrés dans le fichier lunavel.xql.</translation>
    </message>
    <message>
        <source>Item
Type
Hide</source>
        <translation>Élément
Type
Masquer</translation>
    </message>
    <message>
        <source>Open at Login</source>
        <translation>Ouvrir avec la session</translation>
    </message>
    <message>
        <source>These items will open automatically when you log in.</source>
        <translation>Ces éléments s&apos;ouvriront automatiquement à l&apos;ouverture de session.</translation>
    </message>
    <message>
        <source>Open Startup Applications</source>
        <translation>Ouvrir les applications au démarrage</translation>
    </message>
    <message>
        <source>Save items</source>
        <translation>Enregistrer les éléments</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Applications and commands are supported. For &quot;Hide&quot;, native applications with hideable windows are required.</source>
        <translation>Les applications et les commandes sont prises en charge. Pour &quot;Masquer&quot;, des applications natives avec des fenêtres masquables sont requises.</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
    </message>
    <message>
        <source>Turn On Hiding in GNOME Shell</source>
        <translation>Activer le masquage dans GNOME Shell</translation>
    </message>
    <message>
        <source>Hiding could not be turned on in GNOME Shell.</source>
        <translation>Le masquage n&apos;a pas pu être activé dans GNOME Shell.</translation>
    </message>
</context>
<context>
    <name>lunavel::Window2</name>
    <message>
        <source>Import the desktop&apos;s startup applications.</source>
        <translation>Importer les applications au démarrage du bureau.</translation>
    </message>
    <message>
        <source>Save opening items (lunavel.xql file)</source>
        <translation>Enregistrer les éléments d&apos;ouverture dans le fichier lunavel.xql</translation>
    </message>
    <message>
        <source>Turn them off in the desktop&apos;s startup applications.</source>
        <translation>Désactiver ces applications au démarrage du bureau.</translation>
    </message>
    <message>
        <source>Add the launcher module to your session&apos;s startup applications.</source>
        <translation>Ajouter le module lanceur aux applications au démarrage de votre session.</translation>
    </message>
    <message>
        <source>Please follow the different steps proposed by this wizard to install the application. Please note that you can also carry out these different steps manually.</source>
        <translation>Veuillez suivre les différentes étapes proposées par cet assistant pour installer l&apos;application. Sachez que vous pouvez également réaliser ces différentes étapes manuellement.</translation>
    </message>
    <message>
        <source>Open Startup Applications</source>
        <translation>Ouvrir les applications au démarrage</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The startup applications could not be turned off.</source>
        <translation>Les applications au démarrage n&apos;ont pas pu être désactivées.</translation>
    </message>
    <message>
        <source>Error reading startup applications!</source>
        <translation>Erreur lors de la lecture des éléments de démarrage !</translation>
    </message>
    <message>
        <source>An error occurred while trying to create or save the file.</source>
        <translation>Une erreur s&apos;est produite lors de la tentative de création/d&apos;enregistrement du fichier.</translation>
    </message>
    <message>
        <source>Automatic Setup Assistant</source>
        <translation>Assistant de configuration automatique</translation>
    </message>
    <message>
        <source>No startup applications found! Click OK to continue the wizard.</source>
        <translation>Aucun élément de démarrage trouvé ! Cliquez sur OK pour continuez l&apos;assistant.</translation>
    </message>
    <message>
        <source>Please start by importing or adding startup items.</source>
        <translation>Veuillez commencer par importer ou ajouter des éléments de démarrage.</translation>
    </message>
    <message>
        <source>Error %1
Check that the LNVLauncher module is present (LNVLauncher.desktop in an applications folder, or the lnvlauncher program beside lunavel)</source>
        <translation>Erreur %1
Vérifiez la présence du module LNVLauncher (LNVLauncher.desktop dans un dossier d&apos;applications, ou le programme lnvlauncher à côté de lunavel)</translation>
    </message>
    <message>
        <source>The setup is now complete!</source>
        <translation>La configuration est maintenant terminée !</translation>
    </message>
    <message>
        <source>You can start by adding or removing apps before restarting your session.</source>
        <translation>Vous pouvez commencer par ajouter ou supprimer des applications avant de redémarrer votre session.</translation>
    </message>
    <message>
        <source>I got it</source>
        <translation>J&apos;ai compris</translation>
    </message>
    <message>
        <source>The setup could not be undone completely. The wizard stays open so that you can try again.</source>
        <translation>La configuration n&apos;a pas pu être annulée entièrement. L&apos;assistant reste ouvert pour que vous puissiez réessayer.</translation>
    </message>
</context>
</TS>
