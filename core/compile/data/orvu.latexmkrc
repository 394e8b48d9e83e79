use Cwd;
use File::Basename;
use File::Copy;
add_cus_dep('nlo', 'nls', 0, 'orvu_nomencl');
sub orvu_nomencl {
    my ($name, $dir) = fileparse($_[0]);
    my $back = getcwd();
    chdir($dir) or return 1;
    my $status = system('makeindex', '-s', 'nomencl.ist', '-o', "$name.nls", "$name.nlo");
    copy("$name.nlo", "$name.nlo.built") if $status == 0;
    chdir($back);
    return $status;
}
push @generated_exts, 'nlo', 'nls', 'nlg', 'nlo.built';
$makeindex = 'internal orvu_makeindex %O -o %D %S';
sub orvu_makeindex {
    my $status = system('makeindex', @_);
    copy($_[-1], "$_[-1].built") if $status == 0;
    return $status;
}
push @generated_exts, 'idx.built';
# Both tools would otherwise prefer the saved .bib file to its unsaved copy.
$bibtex = q{BIBINPUTS="$ORVU_BIB" BSTINPUTS="$ORVU_BIB" bibtex %O %S};
$biber = q{biber --input-directory="$ORVU_SH" %O %S};
