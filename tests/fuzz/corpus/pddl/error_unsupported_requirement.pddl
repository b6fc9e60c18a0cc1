(define (domain d)
(:requirements :strips
  :adl))
