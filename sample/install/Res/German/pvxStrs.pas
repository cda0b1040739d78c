unit pvxStrs;

{ German texts of the library; generated with the language's resources. }

interface

resourcestring
  SpvxNoData   = 'Keine Daten';
  SpvxClose    = 'Schlieﬂen';
  SpvxOverview = '‹bersicht';

implementation

end.
